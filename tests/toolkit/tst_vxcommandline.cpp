#include <QtTest>

class Tst_vxcommandline : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxcommandline)
#include "tst_vxcommandline.moc"
