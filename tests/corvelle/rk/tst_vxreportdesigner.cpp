// The report manager's Copy and Edit commands through the report designer's
// Custom Report dialog, driven offscreen and accepted with its OK button, on
// SQLite, PostgreSQL and MariaDB projects: the rows of rk_custom_reports
// follow what the dialog's pages gave. Rows that do not load are listed as
// damaged and never written; OK wants a name; Restore Defaults brings back
// the report a copy derives from. With CORVELLE_SCREENSHOT_DIR set (under a
// display) two of the dialogs are saved there as pictures.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "crcustomreport.h"
#include "tmanagerfixture.h"
#include "trkproject.h"
#include "vxcustomreportbase.h"
#include "vxcustomreportitem.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportdesignerhook.h"
#include "vxreporttab.h"
#include "vxreporttabranking.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;

vxReportTab *reportPage(QDialog *dialog)
{
    auto *designer = qobject_cast<vxCustomReportBase *>(dialog);
    return designer ? designer->findChild<vxReportTab *>() : nullptr;
}

// With CORVELLE_SCREENSHOT_DIR set (under a display), a picture of dialog
// with its caption drawn above it: Xvfb has no window manager to draw one.
void shoot(QWidget *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QCoreApplication::processEvents();
    const QPixmap body = dialog->grab();
    constexpr int kBar = 28;
    QPixmap shot(body.width(), body.height() + kBar);
    shot.fill(QColor(70, 70, 90));
    QPainter painter(&shot);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, body.width() - 20, kBar), Qt::AlignVCenter | Qt::AlignLeft, dialog->windowTitle());
    painter.drawPixmap(0, kBar, body);
    painter.end();
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

} // namespace

class tst_vxReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void copyEditCopy_data();
    void copyEditCopy();
    void damagedDefinitions();
    void nameRequired();
    void noNameRow();
    void restoreDefaultsOfTheOrigin();

private:
    // The tree of the opened SQLite project with its custom reports.
    bool openWithRows(tManagerHost &host);
    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_vxReportDesigner::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    installReportDesigner();
}

void tst_vxReportDesigner::cleanup()
{
    _project.close();
}

void tst_vxReportDesigner::copyEditCopy_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// Copy of a stock report (the dialog proposes "Copy of <name>"), an edit of
// the copy that changes its name, title and columns' layout, a cancelled
// edit, and a copy of the custom report taken as proposed.
void tst_vxReportDesigner::copyEditCopy()
{
    QFETCH(QString, backend);
    if (!_project.open(backend, _dir.path())) {
        if (!_project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(_project.skipReason()));
        QFAIL(qPrintable(_project.error() + _project.skipReason()));
    }
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTree(QStringLiteral("rk_"), &kFactory);
    auto *summary = dynamic_cast<vxStandardReportItem *>(manager.listView()->topLevelItem(0));
    QVERIFY(summary);
    manager.listView()->setCurrentItem(summary);

    tAnswerer answerer;
    QString proposedName, caption;
    int pageCount = 0;
    QString newName, newTitle;
    bool accept = true;
    answerer.onDialog([&](QDialog *dialog) {
        vxReportTab *page = reportPage(dialog);
        if (!page)
            return;
        caption = dialog->windowTitle();
        proposedName = page->nameEdit->text();
        pageCount = static_cast<vxCustomReportBase *>(dialog)->tabs->count();
        if (!newName.isEmpty())
            page->nameEdit->setText(newName);
        if (!newTitle.isEmpty())
            page->titleEdit->setText(newTitle);
        if (accept)
            static_cast<vxCustomReportBase *>(dialog)->okButton->click();
    });

    // Copy of the stock report.
    newName = QStringLiteral("Designed copy");
    manager.addCustomReport();
    QCOMPARE(answerer.dialogNames.value(0), QStringLiteral("add_custom_report"));
    QCOMPARE(caption, QStringLiteral("Copy Custom Report - Position Summary"));
    QCOMPARE(proposedName, QStringLiteral("Copy of Position Summary"));
    // Report, Rankings, Domains, Keywords, Engines, Result Sets, Columns.
    QCOMPARE(pageCount, 7);
    QCOMPARE(summary->report()->reportName(), QStringLiteral("Position Summary"));
    QCOMPARE(summary->childCount(), 1);
    auto *copy = dynamic_cast<vxCustomReportItem *>(summary->child(0));
    QVERIFY(copy);
    const int copyId = copy->report()->customReportId();
    QCOMPARE(_project.rows(QStringLiteral("SELECT custom_report_id, standard_report_id, name FROM rk_custom_reports")),
        QStringList { QStringLiteral("%1|1|Designed copy").arg(copyId) });
    // The stored documents are the stock report's with the pages' changes.
    crReportSettings rs;
    QVERIFY(rs.fromString(_project.scalar(QStringLiteral("SELECT rs FROM rk_custom_reports")).toString()));
    QCOMPARE(rs._Name, QStringLiteral("Designed copy"));
    QCOMPARE(rs._Title, summary->report()->settings()._Title);
    crPositionSummary rc;
    QVERIFY(rc.fromString(_project.scalar(QStringLiteral("SELECT rc FROM rk_custom_reports")).toString()));
    crPositionSummary stockColumns;
    QVERIFY(stockColumns.fromString(summary->report()->reportColumnsXml()));
    // The report's own columns (the standard ones after them are offers).
    QStringList own, stored;
    for (const crColumn &column : stockColumns.crColumns) {
        if (column._Standard)
            break;
        own << column._Name;
    }
    for (const crColumn &column : rc.crColumns)
        stored << column._Name;
    QCOMPARE(stored, own);
    QCOMPARE(rc._Style, stockColumns._Style);
    crReportFilters rf;
    QVERIFY(rf.fromString(_project.scalar(QStringLiteral("SELECT rf FROM rk_custom_reports")).toString()));

    // Edit of the copy: its row and item follow.
    manager.listView()->setCurrentItem(copy);
    newName = QStringLiteral("Edited design");
    newTitle = QStringLiteral("My Own Title");
    manager.editCustomReport();
    QCOMPARE(answerer.dialogNames.last(), QStringLiteral("edit_custom_report"));
    QCOMPARE(caption, QStringLiteral("Edit Custom Report - Designed copy"));
    QCOMPARE(proposedName, QStringLiteral("Designed copy"));
    QCOMPARE(copy->text(0), QStringLiteral("Edited design"));
    QVERIFY(rs.fromString(_project.scalar(QStringLiteral("SELECT rs FROM rk_custom_reports WHERE custom_report_id=?"),
                                      { copyId })
                              .toString()));
    QCOMPARE(rs._Name, QStringLiteral("Edited design"));
    QCOMPARE(rs._Title, QStringLiteral("My Own Title"));
    QCOMPARE(copy->report()->settings()._Title, QStringLiteral("My Own Title"));

    // A cancelled edit changes nothing.
    accept = false;
    newName = QStringLiteral("Never stored");
    manager.editCustomReport();
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports")), QStringList { "Edited design" });
    QCOMPARE(copy->report()->reportName(), QStringLiteral("Edited design"));

    // Copy of the custom report, the proposed name kept: a second custom
    // report of the same stock report, after the first.
    accept = true;
    newName.clear();
    newTitle.clear();
    manager.addCustomReport();
    QCOMPARE(proposedName, QStringLiteral("Copy of Edited design"));
    QCOMPARE(_project.rows(QStringLiteral("SELECT standard_report_id, name, display_order FROM rk_custom_reports "
                                          "ORDER BY display_order")),
        (QStringList { "1|Edited design|0", "1|Copy of Edited design|1" }));
    QVERIFY(rs.fromString(_project.scalar(QStringLiteral("SELECT rs FROM rk_custom_reports WHERE display_order=1"))
                              .toString()));
    QCOMPARE(rs._Title, QStringLiteral("My Own Title"));
    QCOMPARE(childTexts(summary), (QStringList { "Edited design", "Copy of Edited design" }));
}

bool tst_vxReportDesigner::openWithRows(tManagerHost &host)
{
    if (!_project.open(QStringLiteral("sqlite"), _dir.path())) {
        qWarning().noquote() << _project.error();
        return false;
    }
    host.manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    return true;
}

namespace {

// A stored row of stock report 1 with the texts given, its id.
int storeRow(tRkProject &project, const QString &name, const QString &rs, const QString &rf, const QString &rc)
{
    if (!project.exec(QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, "
                                     "rf, rc) VALUES (1, ?, (SELECT COUNT(*) FROM rk_custom_reports), ?, ?, ?)"),
            { name, rs, rf, rc }))
        return 0;
    return project.scalar(QStringLiteral("SELECT MAX(custom_report_id) FROM rk_custom_reports")).toInt();
}

// The three documents of a stock report, named.
struct Texts
{
    QString rs, rf, rc;
};

Texts stockTexts(int id, const QString &name)
{
    std::unique_ptr<vxReportBuilder> stock(kFactory.create(1, id));
    crReportSettings settings = stock->settings();
    settings._Name = name;
    return { settings.toString(), stock->reportFiltersXml(), stock->reportColumnsXml() };
}

} // namespace

// Rows whose texts do not load are listed as damaged; they run to an error
// page, refuse Edit, Copy and Export with a message and keep their stored
// texts whatever is asked; Remove removes them.
void tst_vxReportDesigner::damagedDefinitions()
{
    QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()));
    const Texts good = stockTexts(1, QStringLiteral("Fine"));
    crPositionSummary wide;
    wide.crColumns.resize(crCustomReport::maxColumns + 1);
    const int broken = storeRow(_project, QStringLiteral("Broken columns"), good.rs, good.rf,
        QStringLiteral("<!DOCTYPE crPositionSummary>\n<crPositionSummary _Type=\"1\"><crColumns"));
    const int nameless = storeRow(_project, QString(), QStringLiteral("no settings <at all"), good.rf, good.rc);
    const int tooWide = storeRow(_project, QStringLiteral("Too wide"), good.rs, good.rf, wide.toString());
    crReportSettings wordy;
    wordy._Title = QString(crCustomReport::maxTextSize, QLatin1Char('t'));
    const int tooLong = storeRow(_project, QStringLiteral("Too long"), wordy.toString(), good.rf, good.rc);
    QVERIFY(broken > 0 && nameless > 0 && tooWide > 0 && tooLong > 0);
    // The rows as stored; the list's outline (ro) is the program's own to keep.
    const QString texts = QStringLiteral("SELECT custom_report_id, standard_report_id, name, display_order, rs, rf, rc "
                                         "FROM rk_custom_reports ORDER BY custom_report_id");
    const QStringList stored = _project.rows(texts);

    tManagerHost host;
    vxReportManager &manager = *host.manager;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Damaged custom report %1: its columns do not parse").arg(broken)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Damaged custom report %1: its settings do not parse").arg(nameless)));
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Damaged custom report %1: it holds more than 1000 columns").arg(tooWide)));
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Damaged custom report %1: it holds more than %2 bytes of text")
                       .arg(tooLong)
                       .arg(crCustomReport::maxTextSize)));
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    auto *summary = manager.findStandardItem(1, 1);
    QVERIFY(summary);
    // Columns past the bounds are found when the report is built (here by
    // the selection of the first), not by the outline the tree is filled from.
    QCOMPARE(childTexts(summary),
        (QStringList { "Broken columns (damaged)", "(no name) (damaged)", "Too wide", "Too long (damaged)" }));
    QCOMPARE(summary->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("report_warning.png"));

    tAnswerer answerer;
    for (int row = 0; row < summary->childCount(); ++row) {
        auto *item = dynamic_cast<vxCustomReportItem *>(summary->child(row));
        manager.listView()->setCurrentItem(item);
        const QString name = row == 1 ? QStringLiteral("(no name)") : item->report()->reportName();
        const int boxesBefore = answerer.boxes.size();
        manager.editCustomReport();
        manager.addCustomReport();
        manager.exportCustomReport();
        // Not one dialog opened; each command said why.
        QVERIFY(answerer.dialogNames.isEmpty());
        QCOMPARE(answerer.boxes.size(), boxesBefore + 3);
        QVERIFY2(answerer.boxes.at(boxesBefore).text.startsWith(
                     QStringLiteral("The custom report '%1' cannot be edited: its definition could not be read (")
                         .arg(name)),
            qPrintable(answerer.boxes.at(boxesBefore).text));
        QVERIFY(answerer.boxes.at(boxesBefore + 1).text.contains(QStringLiteral("cannot be copied")));
        QVERIFY(answerer.boxes.at(boxesBefore + 2).text.contains(QStringLiteral("cannot be exported")));
        // Nothing writes over the stored texts, however it is asked.
        QVERIFY(!vxReportBuilder::updateCustomReport(item->report()));

        manager.runAsHTML();
        QVERIFY(item->report()->runFailed());
        QVERIFY(host.browser->toPlainText().startsWith(QStringLiteral("Failed Creating Report")));
    }
    QCOMPARE(childTexts(summary),
        (QStringList {
            "Broken columns (damaged)", "(no name) (damaged)", "Too wide (damaged)", "Too long (damaged)" }));
    QCOMPARE(_project.rows(texts), stored);

    // Remove works.
    manager.listView()->setCurrentItem(summary->child(1));
    answerer.onBox([](const vxMessageRequest &) { return 0; });
    manager.deleteCustomReport();
    QCOMPARE(answerer.boxes.last().text,
        QStringLiteral("Are you sure you want to delete the '(no name)' custom report?"));
    QCOMPARE(childTexts(summary),
        (QStringList { "Broken columns (damaged)", "Too wide (damaged)", "Too long (damaged)" }));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports WHERE custom_report_id=?"),
                 { nameless })
                 .toInt(),
        0);
}

// The Report page refuses OK without a name: the dialog stays, says why and
// puts the focus on the name; with a name OK takes it.
void tst_vxReportDesigner::nameRequired()
{
    tManagerHost host;
    QVERIFY(openWithRows(host));
    vxReportManager &manager = *host.manager;
    auto *summary = manager.findStandardItem(1, 1);
    manager.listView()->setCurrentItem(summary);

    tAnswerer answerer;
    bool stayedOpen = false;
    bool focusOnName = false;
    int refusals = 0;
    answerer.onDialog([&](QDialog *dialog) {
        vxReportTab *page = reportPage(dialog);
        auto *frame = static_cast<vxCustomReportBase *>(dialog);
        frame->tabs->setCurrentIndex(6);
        for (const QString &blank : { QString(), QStringLiteral("   ") }) {
            page->nameEdit->setText(blank);
            frame->okButton->click();
            refusals += dialog->isVisible() ? 1 : 0;
        }
        stayedOpen = dialog->isVisible() && frame->tabs->currentWidget() == page;
        focusOnName = dialog->focusWidget() == page->nameEdit;
        page->nameEdit->setText(QStringLiteral("Named at last"));
        frame->okButton->click();
    });
    manager.addCustomReport();
    QCOMPARE(refusals, 2);
    QVERIFY(stayedOpen);
    QVERIFY(focusOnName);
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes.at(0).text,
        QStringLiteral("A custom report needs a name. Type one in Name before you press OK."));
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM rk_custom_reports")), QStringList { "Named at last" });
    QCOMPARE(childTexts(summary), QStringList { "Named at last" });
}

// A stored row without a name (older projects, imports) is listed as
// "(no name)" and can be run, renamed and removed.
void tst_vxReportDesigner::noNameRow()
{
    QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()));
    const Texts texts = stockTexts(1, QString());
    const int id = storeRow(_project, QString(), texts.rs, texts.rf, texts.rc);
    QVERIFY(id > 0);
    tManagerHost host;
    vxReportManager &manager = *host.manager;
    manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    auto *summary = manager.findStandardItem(1, 1);
    QCOMPARE(childTexts(summary), QStringList { "(no name)" });
    auto *item = dynamic_cast<vxCustomReportItem *>(summary->child(0));
    manager.listView()->setCurrentItem(item);
    manager.runAsHTML();
    QVERIFY(!item->report()->runFailed());

    tAnswerer answerer;
    QString shownName, caption;
    answerer.onDialog([&](QDialog *dialog) {
        vxReportTab *page = reportPage(dialog);
        shownName = page->nameEdit->text();
        caption = dialog->windowTitle();
        shoot(dialog, QStringLiteral("edit-nameless"));
        page->nameEdit->setText(QStringLiteral("Renamed"));
        static_cast<vxCustomReportBase *>(dialog)->okButton->click();
    });
    manager.editCustomReport();
    QCOMPARE(shownName, QString());
    QCOMPARE(caption, QStringLiteral("Edit Custom Report - (no name)"));
    QCOMPARE(childTexts(summary), QStringList { "Renamed" });
    QCOMPARE(_project.rows(QStringLiteral("SELECT custom_report_id, name FROM rk_custom_reports")),
        QStringList { QStringLiteral("%1|Renamed").arg(id) });

    answerer.onBox([](const vxMessageRequest &) { return 0; });
    manager.deleteCustomReport();
    QCOMPARE(summary->childCount(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports")).toInt(), 0);
}

// Restore Defaults in the dialog of a copy brings back the stock report it
// is copied from (settings, notes, filters, columns), keeping the name
// proposed for the copy; on an edit of the stored copy it brings back that
// stock report under the copy's own name. The question before it stays.
void tst_vxReportDesigner::restoreDefaultsOfTheOrigin()
{
    tManagerHost host;
    QVERIFY(openWithRows(host));
    vxReportManager &manager = *host.manager;
    auto *change = manager.findStandardItem(12, 1);
    QVERIFY(change);
    const crReportSettings stock = change->report()->settings();
    QVERIFY(!stock.crNotes._Text.isEmpty());
    manager.listView()->setCurrentItem(change);

    tAnswerer answerer;
    // The question before it: answered Yes.
    answerer.onBox([](const vxMessageRequest &request) {
        return request.caption == QLatin1String("Custom Report") ? 0 : request.defaultButton;
    });
    struct Shown
    {
        QString name, title, notes;
        int use = -1;
        int columns = -1;
    } shown;
    QString newName;
    answerer.onDialog([&](QDialog *dialog) {
        auto *frame = static_cast<vxCustomReportBase *>(dialog);
        vxReportTab *page = reportPage(dialog);
        auto *rankings = dialog->findChild<vxReportTabRanking *>();
        if (!newName.isEmpty())
            page->nameEdit->setText(newName);
        page->titleEdit->setText(QStringLiteral("Changed title"));
        rankings->selectByComboBox->setCurrentIndex(0);
        emit rankings->selectByComboBox->activated(0);
        QTest::mouseClick(frame->restoreDefaultsButton, Qt::LeftButton);
        if (!newName.isEmpty())
            shoot(dialog, QStringLiteral("restore-defaults-edit"));
        shown.name = page->nameEdit->text();
        shown.title = page->titleEdit->text();
        shown.notes = page->customSettings().crNotes._Text;
        shown.use = rankings->selectByComboBox->currentIndex();
        frame->okButton->click();
    });
    manager.addCustomReport();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).text,
        QStringLiteral("Are you sure you want to reset the custom report back to it's defaults?"));
    QCOMPARE(shown.name, QStringLiteral("Copy of Position Change"));
    QCOMPARE(shown.title, stock._Title);
    QCOMPARE(shown.notes, stock.crNotes._Text);
    QCOMPARE(shown.use, 3); // the stock report's specific rankings, not the latest one
    crReportFilters filters;
    QVERIFY(filters.fromString(_project.scalar(QStringLiteral("SELECT rf FROM rk_custom_reports")).toString()));
    QCOMPARE(filters.crRankings.crByList._Use, 3);
    crPositionSummary columns;
    QVERIFY(columns.fromString(_project.scalar(QStringLiteral("SELECT rc FROM rk_custom_reports")).toString()));
    crPositionSummary stockColumns;
    QVERIFY(stockColumns.fromString(change->report()->reportColumnsXml()));
    QCOMPARE(columns.crColumns.size(), std::size_t(stockColumns.ownColumnCount()));
    QCOMPARE(columns.crColumns.at(0)._Name, stockColumns.crColumns.at(0)._Name);
    QCOMPARE(columns._Type, stockColumns._Type);

    // The stored copy, edited and restored: the stock report again, still
    // named as the copy.
    manager.listView()->setCurrentItem(change->child(0));
    newName = QStringLiteral("My changes");
    manager.editCustomReport();
    QCOMPARE(shown.name, QStringLiteral("Copy of Position Change"));
    QCOMPARE(shown.title, stock._Title);
    QCOMPARE(shown.notes, stock.crNotes._Text);
    QCOMPARE(shown.use, 3);
}

QTEST_MAIN(tst_vxReportDesigner)
#include "tst_vxreportdesigner.moc"
