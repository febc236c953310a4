#include <QtTest>

class Tst_vxtld : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Tst_vxtld)
#include "tst_vxtld.moc"
