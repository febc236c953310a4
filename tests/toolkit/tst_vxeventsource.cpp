#include <QtTest>

class Tst_vxeventsource : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxeventsource)
#include "tst_vxeventsource.moc"
