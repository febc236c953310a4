#include <QtTest>

class Tst_vxdetector : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxdetector)
#include "tst_vxdetector.moc"
