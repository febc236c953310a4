#include <QtTest>

class Tst_sweeper : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tst_sweeper)
#include "tst_sweeper.moc"
