/*
 * Checks the built-in picture collection and the loaders that put files on disk before it.
 * loadPixmap and loadIconSet try a folder beside the program first, icons for names that start
 * with se_ and images for other names, and then fall back to the collection. Tests that need a
 * file make it with writeImage, which notes the path so that cleanupTestCase can delete it. A file
 * left in the images folder would hide the built-in picture of the same name, so the checks of
 * built-in pictures depend on that clearing up.
 */
#include <QtTest>

#include "vxfolders.h"
#include "vximages.h"

// Runs from a program folder of its own, so the "images" and "icons" folders
// beside it belong to this test.
class Tst_vximages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void collectionHoldsEveryName();
    void sizes_data();
    void sizes();
    void decodedOnce();
    void unknownNames();
    void fileBeforeBuiltin_data();
    void fileBeforeBuiltin();
    void iconSets();

private:
    void writeImage(const QString &folderKey, const QString &name, const QSize &size, QColor colour);

    std::unique_ptr<vxFolders> _folders;
    // Paths of the files written so far. Some may be gone again before the clean-up, which does no
    // harm, as QFile::remove then just returns false.
    QStringList _written;
};

// The folders must exist before writeImage runs, because QImage::save does not create them. mkpath
// also succeeds when they are already there.
void Tst_vximages::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    QDir().mkpath(_folders->path("images"));
    QDir().mkpath(_folders->path("icons"));
}

void Tst_vximages::cleanupTestCase()
{
    for (const QString &file : qAsConst(_written))
        QFile::remove(file);
}

// Saves a picture of one colour into the folder the key names. A failed save marks the test as
// failed but returns from this helper alone, so the caller runs on; the path is then not noted.
void Tst_vximages::writeImage(const QString &folderKey, const QString &name, const QSize &size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = _folders->filePath(folderKey, name);
    QVERIFY(image.save(path, "PNG"));
    _written << path;
}

void Tst_vximages::collectionHoldsEveryName()
{
    // Names that come in three versions: plain, with a_ for the active picture and with d_ for the
    // disabled one. 67 names make 201 pictures.
    const QStringList triples { "add_16x16.png", "addcategorydomain.png", "addcategoryengine.png",
        "addcategorykeyword.png", "adddomain.png", "addkeyword.png", "backsql.png", "copyrecord_16x16.png",
        "copyreport.png", "del_16x16.png", "duplicatecategorydomain.png", "duplicatecategoryengine.png",
        "duplicatecategorykeyword.png", "edit_16x16.png", "editcopy.png", "editcut.png", "editdomain.png",
        "editkeyword.png", "editpaste.png", "editreport.png", "emailreport.png", "emptysql.png",
        "executesql.png", "exportenginetemplate.png", "exportreport.png", "fields_16x16.png", "filenew.png",
        "fileopen.png", "fileprint.png", "filter_16x16.png", "helpwhatsthis.png", "homepage.png",
        "hometopic.png", "import.png", "importenginetemplate.png", "importreport.png", "nextsql.png",
        "nexttopic.png", "priortopic.png", "query.png", "quickreport.png", "relationships_16x16.png",
        "removecategorydomain.png", "removecategoryengine.png", "removecategorykeyword.png",
        "removedomain.png", "removeengine.png", "removekeyword.png", "removereport.png", "requery.png",
        "resetall.png", "resetengine.png", "runreport.png", "savereport.png", "savesql.png",
        "searchtopic.png", "stop.png", "submitpage.png", "updatenow.png", "visitdomain.png",
        // menus, tool bars and modules
        "searchfind.png", "filetemp.png", "editpreferences.png", "home.png", "ranking.png", "tools.png",
        "plus.png" };
    // Names with a plain and a disabled version but no active one: 10 names make 20 pictures.
    const QStringList pairs { "lib_16.png", "libnormal_16.png", "newproject_32.png", "newserver_32.png",
        "newtemporary_32.png", "openlastproject_32.png", "openproject_32.png", "openserver_32.png",
        "printtopic.png", "smart_16.png" };
    // Names without a_ or d_ versions. The 46 listed here, 5 with _16 and 7 pairs of _on and _off
    // from the loops below make 65 pictures.
    QStringList singles { "about.png", "splash.png", "welcome.png", "wizard.png", "wizard_bottom.png",
        "blank_14x16.png", "blank_14x8.png", "blank_16x11.png", "blank_16x16.png", "blank_16x8.png",
        "blank_22x1.png", "blank_22x22.png", "blank_32x32.png", "blank_48x48.png", "tl.png", "tm.png",
        "tr.png", "cl.png", "cr.png", "bl.png", "bm.png", "br.png", "rpt_chart_16.png", "rpt_columnar_16.png",
        "rpt_crosstab_16.png", "rpt_group_16.png", "report_information.png", "report_warning.png",
        "spinner1.png", "spinner2.png", "spinner3.png", "spinner4.png", "bookmark.png", "bullet_16.png",
        "bullet_red_16.png", "category_16x16.png", "database_16x16.png", "down.png", "up.png",
        "transaction_16x16.png", "Flag_blueHS.png", "Flag_greenHS.png", "Flag_redHS.png",
        "openlastserverproject_32.png", "default_16.png", "sb_none.png" };
    for (const char *task : { "domains", "keywords", "selectengines", "queryengines", "runreports" })
        singles << QString(task) + "_16.png";
    for (const char *task : { "domains", "keywords", "selectengines", "queryengines", "runreports",
             "engineproperties", "projectbrowser" })
        singles << QString(task) + "_on.png" << QString(task) + "_off.png";

    QStringList expected = singles;
    for (const QString &name : triples)
        expected << name << "a_" + name << "d_" + name;
    for (const QString &name : pairs)
        expected << name << "d_" + name;
    // The lists are compared position by position, so builtinImageNames has to return this order
    // too. The sort is case-sensitive, which puts the Flag_ names before those in lower case.
    expected.sort();
    // 201 from the triples, 20 from the pairs and 65 singles give 286. A picture added to the
    // collection needs its name above and a new total here.
    QCOMPARE(expected.size(), 263 + 23);
    QCOMPARE(builtinImageNames(), expected);
    for (const QString &name : qAsConst(expected)) {
        const QImage image = findBuiltinImage(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QVERIFY2(image.hasAlphaChannel(), qPrintable(name));
    }
}

void Tst_vximages::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("splash") << "splash.png" << QSize(500, 340);
    QTest::newRow("about") << "about.png" << QSize(618, 320);
    QTest::newRow("welcome") << "welcome.png" << QSize(800, 406);
    QTest::newRow("wizard") << "wizard.png" << QSize(81, 312);
    QTest::newRow("frame piece") << "tm.png" << QSize(36, 36);
    QTest::newRow("blank 22x1") << "blank_22x1.png" << QSize(22, 1);
    QTest::newRow("blank 16x11") << "blank_16x11.png" << QSize(16, 11);
    QTest::newRow("32 px project icon") << "d_openproject_32.png" << QSize(32, 32);
    QTest::newRow("task button") << "queryengines_on.png" << QSize(32, 32);
    QTest::newRow("tool-bar icon") << "a_fileprint.png" << QSize(16, 16);
}

// Asks both ways in, so the loader must hand out a built-in picture at its own size, without
// scaling.
void Tst_vximages::sizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(findBuiltinImage(name).size(), size);
    QCOMPARE(loadPixmap(name).size(), size);
}

void Tst_vximages::decodedOnce()
{
    const QImage first = findBuiltinImage("welcome.png");
    const QImage second = findBuiltinImage("welcome.png");
    // Copies of a QImage that share their data have the same cache key, while a second decoding
    // would get a new one. Equal keys therefore show that the first result was kept.
    QCOMPARE(first.cacheKey(), second.cacheKey());
    // Disabled icons are drawn differently from the normal ones.
    QVERIFY(findBuiltinImage("stop.png") != findBuiltinImage("d_stop.png"));
}

// A name has to match exactly: another case, a missing or different extension or a path in front
// finds nothing, and neither does an empty name.
void Tst_vximages::unknownNames()
{
    for (const char *name : { "", "nosuch.png", "STOP.png", "stop", "stop.svg", "../images/stop.png" }) {
        QVERIFY2(findBuiltinImage(name).isNull(), name);
        QVERIFY2(loadPixmap(name).isNull(), name);
        QVERIFY2(loadIconSet(name).isNull(), name);
    }
}

void Tst_vximages::fileBeforeBuiltin_data()
{
    QTest::addColumn<QString>("folderKey");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("fileSize");
    // An invalid QSize means that no picture is expected at all.
    QTest::addColumn<QSize>("expected");

    QTest::newRow("images folder beats the collection") << "images"
                                                        << "filenew.png" << QSize(5, 7) << QSize(5, 7);
    QTest::newRow("only in the images folder") << "images"
                                               << "tst_only.png" << QSize(3, 4) << QSize(3, 4);
    QTest::newRow("engine icon from the icons folder") << "icons"
                                                       << "se_42.png" << QSize(6, 6) << QSize(6, 6);
    QTest::newRow("SE_ in any case from the icons folder") << "icons"
                                                           << "SE_43.png" << QSize(9, 9) << QSize(9, 9);
    QTest::newRow("engine icon in the images folder is not looked at")
        << "images"
        << "se_44.png" << QSize(8, 8) << QSize();
    // An 8x8 file in the icons folder is passed over, so the built-in 16x16 picture is expected.
    QTest::newRow("other names are not looked for in the icons folder")
        << "icons"
        << "stop.png" << QSize(8, 8) << QSize(16, 16);
}

void Tst_vximages::fileBeforeBuiltin()
{
    QFETCH(QString, folderKey);
    QFETCH(QString, name);
    QFETCH(QSize, fileSize);
    QFETCH(QSize, expected);

    writeImage(folderKey, name, fileSize, Qt::red);
    const QPixmap pixmap = loadPixmap(name);
    // A null pixmap reports 0x0, but a default QSize is -1x-1, so the null case is turned into the
    // value the table uses.
    QCOMPARE(pixmap.isNull() ? QSize() : pixmap.size(), expected);
    QFile::remove(_folders->filePath(folderKey, name));
    // Gone from the folder: the collection again, or nothing.
    const QPixmap fallback = loadPixmap(name);
    // filenew.png must come back from the collection and se_42.png must be null. This also fails
    // if the loader goes on serving the deleted file from a cache.
    QCOMPARE(fallback.isNull(), !hasBuiltinImage(name));
}

void Tst_vximages::iconSets()
{
    // Built in: the "d_" and "a_" pictures of the collection.
    const QIcon builtin = loadIconSet("stop.png");
    QVERIFY(!builtin.isNull());
    // QImage compares the format as well as the pixels, so the collection's picture is brought to
    // the format expected from the pixmap.
    QCOMPARE(builtin.pixmap(16, 16, QIcon::Normal).toImage(),
        findBuiltinImage("stop.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(builtin.pixmap(16, 16, QIcon::Disabled).toImage(),
        findBuiltinImage("d_stop.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(builtin.pixmap(16, 16, QIcon::Active).toImage(),
        findBuiltinImage("a_stop.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // Files: each of the three looked up on its own, in the folder the plain name selects.
    writeImage("icons", "se_7.png", QSize(16, 16), Qt::red);
    // d_se_7.png does not itself start with se_, yet it is found in the icons folder, because
    // se_7.png decides the folder for all three.
    writeImage("icons", "d_se_7.png", QSize(16, 16), Qt::blue);
    writeImage("images", "a_se_7.png", QSize(16, 16), Qt::green); // wrong folder: not used
    const QIcon engine = loadIconSet("se_7.png");
    QCOMPARE(engine.pixmap(16, 16, QIcon::Normal).toImage().pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(engine.pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // With no active picture in the icons folder, QIcon falls back to the normal one, so red is
    // expected; green would mean that the images folder had been used.
    QCOMPARE(engine.pixmap(16, 16, QIcon::Active).toImage().pixelColor(8, 8), QColor(Qt::red));

    // Only a disabled picture: no icon.
    writeImage("images", "d_tst_half.png", QSize(16, 16), Qt::blue);
    QVERIFY(loadIconSet("tst_half.png").isNull());
}

QTEST_MAIN(Tst_vximages)
#include "tst_vximages.moc"
