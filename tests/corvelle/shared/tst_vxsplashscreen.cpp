/*
 * Checks that splash messages are harmless while the global splashScreen is null and are painted
 * once a splash window exists. Constructing a vxSplashScreen sets that pointer and destroying it
 * clears it again, which is why the drawing test keeps the window in an inner scope. That test
 * grabs the window before and after a message and compares the two images pixel by pixel.
 */
#include <QtTest>

#include "vximages.h"
#include "vxsplashscreen.h"

class Tst_vxsplashscreen : public QObject
{
    Q_OBJECT

private slots:
    void withoutSplashNothingHappens();
    void messageIsDrawnInItsBand();
};

void Tst_vxsplashscreen::withoutSplashNothingHappens()
{
    QVERIFY(!splashScreen);
    splashMessage("Initializing help system...");
    showSplashMessage("Initializing menu bar...");
    QVERIFY(!splashScreen);
}

void Tst_vxsplashscreen::messageIsDrawnInItsBand()
{
    const QPixmap picture = QPixmap::fromImage(findBuiltinImage("splash.png"));
    QCOMPARE(picture.size(), QSize(500, 340));
    {
        vxSplashScreen splash(picture);
        QCOMPARE(splashScreen, &splash);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        const QImage before = splash.grab().toImage();

        QSignalSpy changed(&splash, &QSplashScreen::messageChanged);
        splashMessage("Initializing navigator...");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("Initializing navigator..."));
        QCOMPARE(splash.message(), QStringLiteral("Initializing navigator..."));

        const QImage after = splash.grab().toImage();
        QCOMPARE(after.size(), before.size());
        const QRect band = vxSplashScreen::messageRect(splash.rect());
        // For the 500 by 340 picture the band is centred: (500 - 296) / 2 = 102. It ends at 303 +
        // 22 = 325, 15 pixels above the lower edge.
        QCOMPARE(band, QRect(102, 303, 296, 22));
        int changedInside = 0;
        int changedOutside = 0;
        int white = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                if (band.contains(x, y)) {
                    ++changedInside;
                    if (qGray(after.pixel(x, y)) > 200)
                        ++white;
                } else {
                    ++changedOutside;
                }
            }
        }
        QVERIFY(changedInside > 20);
        QVERIFY(white > 10);
        QCOMPARE(changedOutside, 0);

        splashMessage(QString());
        // An empty message has to leave the bare picture, with no trace of the previous text.
        QCOMPARE(splash.grab().toImage(), before);
    }
    QVERIFY(!splashScreen);
}

QTEST_MAIN(Tst_vxsplashscreen)
#include "tst_vxsplashscreen.moc"
