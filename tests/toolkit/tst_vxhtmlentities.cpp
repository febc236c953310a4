#include <QtTest>

class Tst_vxhtmlentities : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxhtmlentities)
#include "tst_vxhtmlentities.moc"
