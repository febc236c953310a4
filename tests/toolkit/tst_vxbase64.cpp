#include <QtTest>

class Tst_vxbase64 : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxbase64)
#include "tst_vxbase64.moc"
