#include <QtTest>

class Tst_vxlog : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxlog)
#include "tst_vxlog.moc"
