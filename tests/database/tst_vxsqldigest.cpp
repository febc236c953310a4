// The digest of a text as each back-end computes it inside a statement
// against the digest the program computes of the same text: whole texts and
// their first characters, NULL, and characters of one to four UTF-8 bytes on
// either side of the cut, as a project's text column holds them; SQLite's
// against the reference values of its algorithm.

#include <map>
#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "cvtestdatabase.h"
#include "vxdatabaselock.h"
#include "vxsqldialect.h"
#include "vxsqldigest.h"

namespace {

// The first characters characters of text (a pair of surrogates is one).
QString firstCharacters(const QString &text, int characters)
{
    qsizetype at = 0;
    for (int seen = 0; seen < characters && at < text.size(); ++seen)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    return text.left(at);
}

} // namespace

class tst_vxSqlDigest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void digests_data();
    void digests();
    void sqliteDigests();

private:
    QTemporaryDir _dir;
    std::map<QString, std::unique_ptr<cvTestDatabase>> _databases;
};

void tst_vxSqlDigest::initTestCase()
{
    QVERIFY(_dir.isValid());
    for (const QString &backend : cvTestDatabase::backends(false)) {
        auto database = std::make_unique<cvTestDatabase>();
        vxProject project;
        if (!database->prepare(backend, _dir.path(), project)) {
            QVERIFY2(database->error.isEmpty(), qPrintable(database->error));
            QVERIFY2(!cvTestDatabase::serversRequired(), qPrintable(database->skip));
            continue;
        }
        QSqlDatabase db = vxDatabaseLock::addConnection(project, backend);
        QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));
        // As the project's tables keep long texts.
        const QString table = backend == QLatin1String("mariadb")
            ? QStringLiteral("CREATE TABLE texts (id INTEGER, t MEDIUMTEXT) ENGINE=InnoDB DEFAULT "
                             "CHARSET=utf8mb4 COLLATE=utf8mb4_bin")
            : QStringLiteral("CREATE TABLE texts (id INTEGER, t TEXT)");
        QSqlQuery query(db);
        QVERIFY2(query.exec(table), qPrintable(query.lastError().text()));
        _databases[backend] = std::move(database);
    }
}

void tst_vxSqlDigest::digests_data()
{
    QTest::addColumn<QString>("text"); // null: NULL
    QTest::addColumn<int>("characters"); // -1: all

    const QString mixed
        = QStringLiteral("a\u00e9\u20ac") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    QTest::newRow("NULL") << QString() << -1;
    QTest::newRow("NULL, cut") << QString() << 3;
    QTest::newRow("empty") << QStringLiteral("") << -1;
    QTest::newRow("markup") << QStringLiteral("<crReportSettings _A=\"1\"/>") << -1;
    QTest::newRow("one to four bytes a character") << mixed << -1;
    for (int characters = 0; characters <= 6; ++characters)
        QTest::addRow("one to four bytes a character, first %d", characters) << mixed << characters;
    QTest::newRow("longer than the cut") << QString(5000, QChar(0x00e9)) << 4097;
}

// Each back-end's digest of a stored text is the program's of that text.
void tst_vxSqlDigest::digests()
{
    QFETCH(QString, text);
    QFETCH(int, characters);

    for (const QString &backend : cvTestDatabase::backends(false)) {
        if (!_databases.count(backend))
            continue;
        QSqlDatabase db = QSqlDatabase::database(backend, false);
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("DELETE FROM texts")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO texts (id, t) VALUES (1, ?)")));
        query.addBindValue(text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        const QString expression = vxSqlDigest::expression(db, QStringLiteral("t"), characters);
        QVERIFY2(!expression.isEmpty(), qPrintable(backend));
        QVERIFY2(query.exec(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM texts"))
                && query.next(),
            qPrintable(backend + QStringLiteral(": ") + query.lastError().text()));
        const QString prefix = characters < 0 ? text : firstCharacters(text, characters);
        const QByteArray digest = vxSqlDigest::of(db, prefix);
        QCOMPARE(query.value(0).toString().toLatin1(), digest);
        if (!prefix.isEmpty())
            QVERIFY(digest != vxSqlDigest::of(db, QString()));
    }
}

// SQLite's digest is XXH64, as its reference gives it: digests a project
// keeps stay those of the next release.
void tst_vxSqlDigest::sqliteDigests()
{
    QVERIFY(_databases.count(QStringLiteral("sqlite")));
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("sqlite"), false);
    QCOMPARE(vxSqlDigest::of(db, QString()), QByteArray("ef46db3751d8e999"));
    QCOMPARE(vxSqlDigest::of(db, u"abc"), QByteArray("44bc2cf5ad770999"));
    // Past the 32 bytes read four lanes at a time.
    QCOMPARE(vxSqlDigest::of(db, u"<crReportSettings><_Name>Old name</_Name></crReportSettings>"),
        QByteArray("81561ce76c252dae"));
}

QTEST_GUILESS_MAIN(tst_vxSqlDigest)
#include "tst_vxsqldigest.moc"
