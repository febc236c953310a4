#include <QtTest>

class Tst_vxurl : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxurl)
#include "tst_vxurl.moc"
