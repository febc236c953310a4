/*
 * Checks how vxUrl::domain() cuts a host down to its registrable part, using two sources: the
 * table of top-level domains behind vxTLD::contains() and the list of second-level labels named
 * with vxTLD::setListFile(). A host under a known top-level domain keeps two labels, or three if
 * the second from the right is listed. The list is shared by the whole process, so tests that
 * switch it put the small "co" and "com" list back at their end. Two tests look hosts up from
 * several threads, during the first load and during switches.
 */
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "vxtld.h"
#include "vxurl.h"

namespace {

// Goes through a full URL, so a lookup here covers the parsing of the host as well as the list.
QString domainOf(const QString &host)
{
    return vxUrl(QStringLiteral("http://") + host + QStringLiteral("/")).domain();
}

} // namespace

class Tst_vxtld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Must stay the first test: it races the first load of the list.
    void concurrentFirstUse();
    void topLevelDomains_data();
    void topLevelDomains();
    void domain_data();
    void domain();
    void listIsReadExactly();
    void missingListGivesLastTwoLabels();
    void reloadWhileInUse();
    void installedList_data();
    void installedList();

private:
    QString writeList(const QString &name, const QByteArray &content);

    QTemporaryDir _dir;
    QString _coCom; // "co" and "com"
};

// Writes without text mode, so the CR LF and LF in the content reach the disk unchanged. The file
// is closed on return, and the path can be handed straight to setListFile(). On failure the result
// is a null string, which callers test with isEmpty().
QString Tst_vxtld::writeList(const QString &name, const QByteArray &content)
{
    QFile file(_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

void Tst_vxtld::initTestCase()
{
    QVERIFY(_dir.isValid());
    _coCom = writeList(QStringLiteral("co-com.txt"), "co\ncom\n");
    QVERIFY(!_coCom.isEmpty());
    // No lookup is made here: it would load the list early and leave concurrentFirstUse() nothing
    // to race for.
    vxTLD::setListFile(_coCom);
}

void Tst_vxtld::concurrentFirstUse()
{
    // Holds the threads back until all eight exist, so that their first lookups fall close
    // together; otherwise the first thread could have loaded the list before the last one starts.
    std::atomic<bool> go { false };
    // Threads only count mismatches. QCOMPARE returns from the function it stands in, so it is
    // left to the main thread, after the joins; leaving with a joinable std::thread would end the
    // program.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 500; ++i)
                if (domainOf(QStringLiteral("www.shop.example.co.uk")) != QLatin1String("example.co.uk"))
                    ++wrong;
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void Tst_vxtld::topLevelDomains_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("known");

    // The pieces are joined by the compiler, and each but the last needs its closing space:
    // without it "bw" and "by" would become "bwby". The count below catches that, and also a
    // doubled space, which would give an empty label.
    const QString labels = QStringLiteral(
        "ac ad ae af ag ai al am an ao aq ar as at au aw az ba bb bd be bf bg bh bi bj bm bn bo br bs bt bv "
        "bw "
        "by bz ca cc cd cf cg ch ci ck cl cm cn co cr cs cu cv cx cy cz de dj dk dm do dz ec ee eg eh er es "
        "et "
        "fi fj fk fm fo fr ga gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy hk hm hn hr ht hu id ie il "
        "im "
        "in io iq ir is it je jm jo jp ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma "
        "mc "
        "md mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nt nu nz om "
        "pa "
        "pe pf pg ph pk pl pm pn pr ps pt pw py qa re ro ru rw sa sb sc sd se sg sh si sj sk sl sm sn so sr "
        "sv "
        "st sy sz tc td tf tg th tj tk tm tn to tp tr tt tv tw tz ua ug uk um us uy uz va vc ve vg vi vn vu "
        "wf "
        "ws ye yt yu za zm zw com org edu int gov mil net aero biz coop info museum name pro");
    const QStringList list = labels.split(QLatin1Char(' '));
    QCOMPARE(list.size(), 259);
    for (const QString &label : list)
        QTest::newRow(qPrintable(label)) << label << true;

    QTest::newRow("upper case") << "COM" << true;
    QTest::newRow("mixed case") << "Uk" << true;
    // "comm" and "c" make sure that whole labels are compared, not beginnings: one is longer than
    // "com", the other shorter.
    for (const char *label :
        { "eu", "gb", "arpa", "jobs", "mobi", "travel", "cat", "xyz", "html", "comm", "c" })
        QTest::newRow(label) << QString::fromLatin1(label) << false;
    QTest::newRow("empty") << "" << false;
}

void Tst_vxtld::topLevelDomains()
{
    QFETCH(QString, label);
    QFETCH(bool, known);
    // The list in use here holds just "co" and "com", so the known labels can't come from it.
    QCOMPARE(vxTLD().contains(label), known);
}

void Tst_vxtld::domain_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // "(null)" for a null domain

    const QString null = QStringLiteral("(null)");
    QTest::newRow("www") << "http://www.example.com/"
                         << "example.com";
    QTest::newRow("bare") << "http://example.com/"
                          << "example.com";
    QTest::newRow("listed second level") << "http://www.shop.example.co.uk/"
                                         << "example.co.uk";
    QTest::newRow("listed, bare") << "http://example.co.uk/"
                                  << "example.co.uk";
    // A "www" in front of a listed pair is not taken as the third label, so the pair stands alone.
    QTest::newRow("listed under www") << "http://www.co.uk/"
                                      << "co.uk";
    QTest::newRow("listed alone") << "http://co.uk/"
                                  << "co.uk";
    QTest::newRow("deep") << "http://a.b.example.com.au/"
                          << "example.com.au";
    QTest::newRow("www deeper in") << "http://shop.www.example.co.uk/"
                                   << "example.co.uk";
    QTest::newRow("www before com") << "http://www.com.au/"
                                    << "com.au";
    // A listed label counts under any known top-level domain, not just under country codes.
    QTest::newRow("listed label under a generic tld") << "http://x.co.com/"
                                                      << "x.co.com";
    // "CO" doesn't match the listed "co", so only two labels are kept. The top-level domain is
    // matched without regard to case, as the next row shows.
    QTest::newRow("list is case-sensitive") << "http://www.Example.CO.uk/"
                                            << "CO.uk";
    QTest::newRow("host case kept") << "http://WWW.EXAMPLE.COM/"
                                    << "EXAMPLE.COM";
    QTest::newRow("with port and user") << "http://u:p@www.example.co.uk:8080/x"
                                        << "example.co.uk";
    QTest::newRow("no scheme") << "www.example.com"
                               << "example.com";
    QTest::newRow("host without a dot") << "http://localhost/" << null;
    QTest::newRow("ip address") << "http://192.168.1.1/" << null;
    QTest::newRow("ip address and port") << "http://10.0.0.1:8080/" << null;
    QTest::newRow("four numbers first count as ip") << "http://1.2.3.4.example.com/" << null;
    QTest::newRow("trailing dot") << "http://example.com./" << null;
    QTest::newRow("tld not in table") << "http://example.test/" << null;
    QTest::newRow("upper-case unknown tld") << "http://example.XYZ/" << null;
    QTest::newRow("no authority") << "page.html" << null;
    QTest::newRow("empty host") << "/a/b" << null;
    QTest::newRow("empty url") << "?" << null;
}

void Tst_vxtld::domain()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    const QString domain = vxUrl(url).domain();
    // QString compares null and empty as equal, so null is turned into a visible word first; an
    // empty but non-null domain then fails the rows that expect null.
    QCOMPARE(domain.isNull() ? QStringLiteral("(null)") : domain, expected);
}

void Tst_vxtld::listIsReadExactly()
{
    // CR LF and LF ends; no trimming, no case change; no end on the last line.
    const QString list = writeList(QStringLiteral("exact.txt"), "co\r\n Com\nnet \n\nor");
    QVERIFY(!list.isEmpty());
    vxTLD::setListFile(list);
    QVERIFY(vxTLD::isListed(QStringLiteral("co")));
    QVERIFY(vxTLD::isListed(QStringLiteral("or")));
    // The second line is " Com", with a space and a capital, and the third is "net " with a space
    // at its end. Neither equals the plain label, so the .au hosts below keep two labels, while
    // "co" and "or" give three.
    QVERIFY(!vxTLD::isListed(QStringLiteral("com")));
    QVERIFY(!vxTLD::isListed(QStringLiteral("net")));
    QCOMPARE(domainOf(QStringLiteral("www.example.co.uk")), QStringLiteral("example.co.uk"));
    QCOMPARE(domainOf(QStringLiteral("www.example.com.au")), QStringLiteral("com.au"));
    QCOMPARE(domainOf(QStringLiteral("www.example.net.au")), QStringLiteral("net.au"));
    QCOMPARE(domainOf(QStringLiteral("www.example.or.jp")), QStringLiteral("example.or.jp"));
    vxTLD::setListFile(_coCom);
}

void Tst_vxtld::missingListGivesLastTwoLabels()
{
    vxTLD::setListFile(_dir.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(domainOf(QStringLiteral("www.shop.example.co.uk")), QStringLiteral("co.uk"));
    QCOMPARE(domainOf(QStringLiteral("www.example.com")), QStringLiteral("example.com"));
    vxTLD::setListFile(_coCom);
    // The same host now gives three labels again, so a new list replaces the earlier result, even
    // that of a missing file.
    QCOMPARE(domainOf(QStringLiteral("www.shop.example.co.uk")), QStringLiteral("example.co.uk"));
}

void Tst_vxtld::reloadWhileInUse()
{
    const QString missing = _dir.filePath(QStringLiteral("missing.txt"));
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const QString domain = domainOf(QStringLiteral("www.shop.example.co.uk"));
                // Either answer is right, depending on which list is in force at that moment;
                // anything else would mean a lookup saw a half-changed list.
                if (domain != QLatin1String("example.co.uk") && domain != QLatin1String("co.uk"))
                    ++wrong;
            }
        });
    }
    // Even rounds name the missing file and odd ones the real list, so each round is a change.
    for (int i = 0; i < 50; ++i)
        vxTLD::setListFile(i % 2 ? _coCom : missing);
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    vxTLD::setListFile(_coCom);
}

void Tst_vxtld::installedList_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");

    QTest::newRow("co.uk") << "www.bbc.co.uk"
                           << "bbc.co.uk";
    QTest::newRow("ac.uk") << "www.cs.example.ac.uk"
                           << "example.ac.uk";
    QTest::newRow("net.au") << "www.abc.net.au"
                            << "abc.net.au";
    QTest::newRow("co.jp") << "www.example.co.jp"
                           << "example.co.jp";
    QTest::newRow("com.br") << "busca.example.com.br"
                            << "example.com.br";
    QTest::newRow("co.nz") << "maps.google.co.nz"
                           << "google.co.nz";
    QTest::newRow("com") << "www.example.com"
                         << "example.com";
    QTest::newRow("de") << "www.example.de"
                        << "example.de";
    // Second levels of .museum are ordinary words and are not listed.
    QTest::newRow("museum word") << "shop.science.com"
                                 << "science.com";
}

void Tst_vxtld::installedList()
{
    QFETCH(QString, host);
    QFETCH(QString, expected);

    const QString installed = QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt");
    QVERIFY2(QFile::exists(installed), qPrintable(installed));
    vxTLD::setListFile(installed);
    QCOMPARE(domainOf(host), expected);
    vxTLD::setListFile(_coCom);
}

QTEST_APPLESS_MAIN(Tst_vxtld)
#include "tst_vxtld.moc"
