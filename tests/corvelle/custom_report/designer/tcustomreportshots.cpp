// tcustomreportshots FOLDER: shows the Custom Report dialog on each of its
// tabs (the Rankings tab in each mode) and each editor dialog of the Report
// page with sample content, writes a screenshot of each to FOLDER, and
// prints each one's tab order and any control too small for its text. Run
// under a real display (xvfb-run) to look at the pictures; not a test.

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "trkproject.h"
#include "vxcsvdialog.h"
#include "vxcustomreportdialog.h"
#include "vxcustomreporttabs.h"
#include "vxdesignerlook.h"
#include "vxemaildialog.h"
#include "vxlayouteditordialog.h"
#include "vxlegendeditordialog.h"
#include "vxlegenditemdialog.h"
#include "vxnoteseditordialog.h"
#include "vxreporttabranking.h"
#include "vxsqldialog.h"
#include "vxtexteditordialog.h"
#include "vxxmldialog.h"

namespace {

// Renders the report dialog and its editor dialogs with sample content, so that their look, tab
// order and sizes can be judged. main() opens a throwaway SQLite project, fills it with categories
// and rankings, and takes one report from sampleReport(), from which most of the dialogs are
// filled. Every window then goes through shoot(), which saves the picture under folder and prints
// the findings. folder must be set before the first shoot(), and the project is filled before the
// dialog is built, since the category pages read their rows as they are made.
QString folder;

// The mask is compared with the whole flag, so Qt::StrongFocus passes, as it contains
// Qt::TabFocus, while Qt::ClickFocus does not. isVisible() is false for children of a tab page
// that is not in front, so those drop out of the printed order.
bool tabStop(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The window stays shown until the end, because the tab order and the size check both rest on
// isVisible(). It is then hidden and not destroyed, so that a caller can change the tab or mode
// and pass the same dialog again.
void shoot(QWidget *window, const QString &name)
{
    window->show();
    QApplication::setActiveWindow(window);
    // No event loop runs in this program. Several rounds are needed because handling a layout or
    // show event can post further events, and the picture should show the settled state.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));

    std::printf("== %s (%dx%d)\n", qPrintable(name), window->width(), window->height());
    QStringList chain;
    // The focus chain is a ring that also holds labels, containers and the window itself. When no
    // widget takes Tab, start comes back to the window, the loop below is not entered and the
    // printed order is empty.
    QWidget *start = window->nextInFocusChain();
    while (start && start != window && !tabStop(start))
        start = start->nextInFocusChain();
    for (QWidget *w = start; w && w != window;) {
        chain << w->objectName();
        QWidget *next = w->nextInFocusChain();
        // The walk steps over the window and round the ring until it meets start again. With the
        // ring window, A, label, B it prints "A > B": from A it skips the label, and from B it
        // skips the window and arrives at A, which ends it.
        while (next && next != start && !tabStop(next))
            next = next->nextInFocusChain();
        if (!next || next == start)
            break;
        w = next;
    }
    std::printf("   tab: %s\n", qPrintable(chain.join(QStringLiteral(" > "))));
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible()
            || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                || qobject_cast<QComboBox *>(w)))
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        // The width is held against the preferred size but the height only against the minimum, so
        // a control lower than it would like to be is not reported while its minimum height is
        // met.
        bool clipped = w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height();
        // The size hint of a wrapped label is just one possible shape, as the text can be narrower
        // and taller. What counts is the height needed at the present width: a label that needs 48
        // pixels there and has 32 is reported.
        if (label && label->wordWrap())
            clipped = label->heightForWidth(label->width()) > label->height();
        if (clipped)
            std::printf("   SMALL: %s %s is %dx%d, needs %dx%d\n", w->metaObject()->className(),
                qPrintable(w->objectName()), w->width(), w->height(), w->sizeHint().width(),
                w->sizeHint().height());
    }
    window->hide();
}

// The field alias is put together from the table alias and the field name, so "ri" and "item_rank"
// give "ri_item_rank".
crColumn column(const char *name, const char *table, const char *alias, const char *field, const char *type)
{
    crColumn c;
    c._Name = QLatin1String(name);
    c.crField._Table = QLatin1String(table);
    c.crField._TableAlias = QLatin1String(alias);
    c.crField._Name = QLatin1String(field);
    c.crField._Type = QLatin1String(type);
    c.crField._FieldAlias = QLatin1String(alias) + QLatin1Char('_') + QLatin1String(field);
    return c;
}

// The references s, list and columns point into report, so what is written through them lands in
// the value returned. The [[...]] markers are stored as plain text, and the editors show them just
// so.
crCustomReport sampleReport()
{
    crCustomReport report;
    crReportSettings &s = report.crReportSettings;
    s._Name = QStringLiteral("Weekly Positions");
    s._Title = QStringLiteral("Weekly positions of [[project]]");
    s._SubTitle = QStringLiteral("Top 10 on every engine");
    s._LimitResults = 500;
    s._Header = QStringLiteral("<p><font size=+3><b>[[title]]</b></font><br>[[sub_title]]</p>");
    s._Footer = QStringLiteral("<hr><p align=center>Produced by Corvelle</p>");
    s.crNotes._Text = QStringLiteral("Positions of <b>[[project]]</b> from [[first_date]] to [[last_date]].");
    s.crNotes._Position = 1;
    // The first element has to spell out std::pair, because the element type is deduced from it.
    // The bare braces after it are then converted to that type.
    for (const auto &[prompt, content] : { std::pair { "Project:", "<b>[[project]]</b>" },
             { "Run Date:", "[[datetime]]" }, { "Company:", "[[company]]" } }) {
        crLegendItem item;
        item._Prompt = QLatin1String(prompt);
        item._Content = QLatin1String(content);
        s.crLegend.push_back(item);
    }
    s.crLayout._Orientation = 1;
    s.crLayout.crMargins._Top = s.crLayout.crMargins._Bottom = 0.5f;
    s.crLayout.crMargins._Left = s.crLayout.crMargins._Right = 0.75f;
    s.crExporting.crCsv._Sep = QStringLiteral(";");
    // The doubled backslashes make this the four characters \r\n as a user would type them, not a
    // carriage return and a line feed.
    s.crExporting.crCsv._RowSep = QStringLiteral("\\r\\n");
    s.crExporting.crCsv._ShowHeader = 1;
    s.crExporting.crXml._UseHeaders = 1;
    s.crExporting.crSql._DropTable = s.crExporting.crSql._CreateTable = 1;
    s.crEmail._SentFrom = QStringLiteral("[[contact]] <[[email]]>");
    s.crEmail._SentTo = QStringLiteral("boss@example.com");
    s.crEmail._Subject = QStringLiteral("Attached is your [[title]] Report");
    s.crEmail._Filename = QStringLiteral("[[project_name]]_[[clean_report_name]]_[[yyyy]][[MM]][[dd]]");
    s.crEmail._MessageBody = QStringLiteral("Hello,\n\nthe weekly report is attached.\n");
    crByList &list = report.crReportFilters.crRankings.crByList;
    list._Use = 1;
    list._RankingsToUse = 3;
    list.crDateRange._Preset = 8;
    list.crDateRange._DateFrom = QStringLiteral("2024-05-01");
    list.crDateRange._DateTo = QStringLiteral("2024-05-31");
    list.crField._Table = QStringLiteral("rankings");
    list.crField._Name = QStringLiteral("name");
    list.crField._Type = QStringLiteral("VARCHAR(255)");
    list.crField._TableAlias = QStringLiteral("r");
    // The two patterns fit the names main() inserts, such as "Weekly ranking 1" and "Monthly
    // ranking 2". The second is joined with _Ored set, so that the list has a condition of either
    // kind to show.
    for (const auto &[like, ored] : { std::pair { "Weekly%", 0 }, { "Monthly%", 1 } }) {
        crCondition condition;
        condition._Type = 5;
        condition._Like = QLatin1String(like);
        condition._Ored = ored;
        list.crField.crFilter.push_back(condition);
    }
    list.crSelected.insert(2);
    report.crReportFilters.crResultSet.crCategories.insert(0);
    report.crReportFilters.crResultSet.crCategories.insert(7);
    crColumns &columns = report.crPositionSummary.crColumns;
    columns.push_back(column("Engine", "se", "se", "name", "VARCHAR(255)"));
    columns.push_back(column("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)"));
    columns.push_back(column("Position", "result_items", "ri", "item_rank", "SMALLINT"));
    columns.push_back(column("URL", "result_items", "ri", "item_url", "VARCHAR(255)"));
    return report;
}

} // namespace

// Returns 2 for a wrong command line, 1 when the project cannot be opened and 0 once the pictures
// have been taken.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The count is two because the program's own name comes first. QApplication has by now taken
    // out the options it handles itself, such as -platform, so these do not disturb the count.
    if (application.arguments().size() != 2) {
        std::fprintf(stderr, "usage: tcustomreportshots FOLDER\n");
        return 2;
    }
    folder = application.arguments().at(1);
    QDir().mkpath(folder);
    // Declared before project and so destroyed after it: the folder is removed only when the
    // project that keeps its files there is gone.
    QTemporaryDir projectFolder;
    tRkProject project;
    if (!tRkProject::prepareFolders() || !project.open(QStringLiteral("sqlite"), projectFolder.path())) {
        std::fprintf(stderr, "no project: %s\n", qPrintable(project.error()));
        return 1;
    }
    project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Vegetables"), 3);
    project.addCategory(QStringLiteral("se_category"), QStringLiteral("Search engines I use"), 3);
    project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Competitors"), 2);
    // Odd numbers become weekly and even ones monthly rankings. The day is i * 4 padded to two
    // digits, so the dates run from 2024-05-04 to 2024-05-24 and fall inside the date range of
    // sampleReport().
    for (int i = 1; i <= 6; ++i) {
        project.exec(QStringLiteral("INSERT INTO rankings (name, started) VALUES (?, ?)"),
            { i % 2 ? QStringLiteral("Weekly ranking %1").arg(i)
                    : QStringLiteral("Monthly ranking %1").arg(i),
                QStringLiteral("2024-05-%1T09:30:00").arg(i * 4, 2, 10, QLatin1Char('0')) });
    }
    const Qt::WindowFlags flags = designerDialogFlags();
    const crCustomReport report = sampleReport();

    {
        vxCustomReportDialog dialog(nullptr, QStringLiteral("edit_custom_report"), true, flags);
        dialog.setWindowTitle(QStringLiteral("Edit Custom Report - Weekly Positions"));
        vxCustomReportTabs::createTabs(dialog.tabs, report, report, vxCustomReportTabs::StandardRankingPages);
        // Indexed by tab position, so the entries must follow the order in which createTabs() adds
        // its pages, and a further page needs a further entry. The first picture becomes
        // dialog_0_report.png.
        const char *names[]
            = { "report", "rankings", "domains", "keywords", "engines", "result_sets", "columns" };
        for (int i = 0; i < dialog.tabs->count(); ++i) {
            dialog.tabs->setCurrentIndex(i);
            shoot(&dialog, QStringLiteral("dialog_%1_%2").arg(i).arg(QLatin1String(names[i])));
        }
        auto *rankings = dialog.findChild<vxReportTabRanking *>();
        dialog.tabs->setCurrentWidget(rankings);
        // Setting the combo box from code does not raise activated(), which a user's choice would.
        // The stack is therefore moved by hand to the same index, to keep the chosen mode and the
        // page below it together.
        for (int mode : { 0, 2, 3, 4 }) {
            rankings->selectByComboBox->setCurrentIndex(mode);
            rankings->widgetStack1->setCurrentIndex(mode);
            shoot(&dialog, QStringLiteral("dialog_1_rankings_mode%1").arg(mode));
        }
    }
    {
        // Each editor lives in a block of its own, without a parent, and is destroyed before the
        // next one is made.
        vxNotesEditorDialog d(nullptr, QStringLiteral("notes_editor"), true, flags);
        d.setWindowTitle(QStringLiteral("Edit Notes"));
        // Set as plain text so that the tags in the note appear as the characters a user edits and
        // are not rendered.
        d.textEdit->setPlainText(report.crReportSettings.crNotes._Text);
        d.positionComboBox->setCurrentIndex(1);
        shoot(&d, QStringLiteral("notes"));
    }
    {
        vxTextEditorDialog d(nullptr, QStringLiteral("header_editor"), true, flags);
        d.setWindowTitle(QStringLiteral("Edit Header"));
        d.textEdit->setPlainText(report.crReportSettings._Header);
        shoot(&d, QStringLiteral("header"));
    }
    {
        vxCsvDialog d(nullptr, QStringLiteral("csv_editor"), true, flags);
        d.sepEdit->setText(QStringLiteral(";"));
        d.rowSepEdit->setText(QStringLiteral("\\r\\n"));
        d.showHeaderCheckBox->setChecked(true);
        shoot(&d, QStringLiteral("csv"));
    }
    {
        vxXmlDialog d(nullptr, QStringLiteral("xml_editor"), true, flags);
        d.useHeadersCheckBox->setChecked(true);
        shoot(&d, QStringLiteral("xml"));
    }
    {
        vxSqlDialog d(nullptr, QStringLiteral("sql_editor"), true, flags);
        d.dropTableCheckBox->setChecked(true);
        d.createTableCheckBox->setChecked(true);
        shoot(&d, QStringLiteral("sql"));
    }
    {
        vxLayoutEditorDialog d(nullptr, QStringLiteral("layout_editor"), true, flags);
        d.setWindowTitle(QStringLiteral("Edit Layout"));
        // This setLayout() takes the report's layout settings. It is the dialog's own and not the
        // QWidget one that installs a QLayout.
        d.setLayout(report.crReportSettings.crLayout);
        shoot(&d, QStringLiteral("layout"));
    }
    {
        vxEmailDialog d(nullptr, QStringLiteral("email_message"), true, flags);
        const crEmail &email = report.crReportSettings.crEmail;
        d.fromEdit->setText(email._SentFrom);
        d.toEdit->setText(email._SentTo);
        d.subjectEdit->setText(email._Subject);
        d.filenameEdit->setText(email._Filename);
        d.messageEdit->setPlainText(email._MessageBody);
        shoot(&d, QStringLiteral("email"));
    }
    {
        vxLegendEditorDialog d(nullptr, QStringLiteral("legend_editor"), true, flags);
        d.setWindowTitle(QStringLiteral("Edit Legend"));
        d.setLegend(report.crReportSettings.crLegend);
        shoot(&d, QStringLiteral("legend"));
    }
    {
        vxLegendItemDialog d(nullptr, QStringLiteral("legend_item"), true, flags);
        // The same prompt and content as the second legend entry of sampleReport(), here in the
        // dialog for a single item.
        d.promptEdit->setText(QStringLiteral("Run Date:"));
        d.contentEdit->setText(QStringLiteral("[[datetime]]"));
        shoot(&d, QStringLiteral("legend_item"));
    }
    // Closed while projectFolder still exists, since the temporary folder is removed as main()
    // returns.
    project.close();
    return 0;
}
