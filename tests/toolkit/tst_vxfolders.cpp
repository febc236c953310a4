#include <QtTest>

class Tst_vxfolders : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxfolders)
#include "tst_vxfolders.moc"
