#include "vxreportmanager.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include "vxsavefile.h"
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "crreportsettings.h"
#include "vxchartpainter.h"
#include "vxchartwidget.h"
#include "vxcommandline.h"
#include "vxconfirmoverwrite.h"
#include "vxcustomreportitem.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxpagechunks.h"
#include "vxplaceholders.h"
#include "vxprinter.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportsizecheck.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"
#include "vxtextdocument.h"

namespace {

// The most work of one slice of a large page, and of the first one.
constexpr int kPieceBudgetMs = 30;
constexpr int kFirstPieceBudgetMs = 5;

#define VX_ASSERT_WARNING(condition) qWarning("ASSERT: \"%s\" in %s (%d)", condition, __FILE__, __LINE__)

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QStatusBar *mainStatusBar()
{
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    return window ? window->statusBar() : nullptr;
}

QString documentsFolder()
{
    return folders ? folders->path(QStringLiteral("documents")) : QString();
}

QString rememberedFolder(const vxSettingKey<QString> &key)
{
    const QString folder = key.value();
    return folder.isEmpty() ? documentsFolder() : folder;
}

QString folderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

} // namespace

// Types of the listed files from their names only: reading a file's first
// bytes can block (a pipe, a slow share) while the dialog lists a folder.
QString vxReportFileTypes::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QFileIconProvider::type(info);
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
}

namespace {

// Pixels around the text of a cell of a shown page's table.
constexpr int kDisplayedCellPadding = 2;

} // namespace

int vxReportManager::displayPieceBytes = 65536;
int vxReportManager::displayCharacters = 500000;
int vxReportManager::displaySliceMs = 40;

QString vxReportManager::displayedPage(const QString &page)
{
    // A browser gives a table's last column the room left; Qt's rich text
    // gives a column of 100% all of it and wraps the others letter by letter.
    // Saved and mailed pages stay the run's; print follows the view.
    static const QRegularExpression lastColumn(QStringLiteral("(<t[dh](?: [^>]*)?) width=100%"));
    // A browser pads a cell by a pixel unless told; Qt's rich text does not
    // pad at all, so the texts of neighbouring cells would touch.
    static const QRegularExpression unpadded(QStringLiteral("(\t<table(?: (?![^>]*cellpadding=)[^>]*)?)>\n"));
    QString shown = page;
    shown.replace(lastColumn, QStringLiteral("\\1"));
    shown.replace(unpadded, QStringLiteral("\\1 cellpadding=%1>\n").arg(kDisplayedCellPadding));
    return shown;
}

QString vxReportManager::askFileName(QWidget *parent, const QString &objectName, const QString &caption,
    const QString &start, const QString &filter, bool save)
{
    vxReportFileTypes types;
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setIconProvider(&types);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        dialog.selectFile(QFileInfo(start).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

vxReportManager::vxReportManager(QWidget *lv, QStackedWidget *stack, QTextBrowser *rv, vxChartWidget *chart,
    int moduleId, QObject *parent, const QString &name)
    : QObject(parent)
    , _reportView(rv)
    , _chartWidget(chart)
    , _outputStack(stack)
    , _moduleId(moduleId)
    , _fixedFont(QStringLiteral("Courier"), 8)
{
    if (!name.isEmpty())
        setObjectName(name);
    if (!lv || !rv)
        VX_ASSERT_WARNING("lv && rv");

    QWidget *holder = lv ? lv->parentWidget() : nullptr;
    _listView = new vxReportsListView(holder, lv ? lv->objectName() : QString());
    if (lv) {
        if (auto *box = qobject_cast<QVBoxLayout *>(holder ? holder->layout() : nullptr)) {
            box->removeWidget(lv);
            box->insertWidget(0, _listView);
        } else if (holder && holder->layout()) {
            holder->layout()->replaceWidget(lv, _listView);
        }
        _listView->setWhatsThis(lv->whatsThis());
        delete lv;
    }
    if (_reportView) {
        _reportView->setUndoRedoEnabled(false);
        // A cell too narrow for a word grows rather than cut it in two.
        _reportView->setWordWrapMode(QTextOption::WordWrap);
    }

    connectListView();
    _listView->installEventFilter(this);
    createActions();

    const bool autoMode = cmdLine && cmdLine->hasOption(QStringLiteral("auto"));
    if (!vxReportBuilder::progressDialog && !autoMode) {
        QWidget *owner = qobject_cast<QWidget *>(parent);
        if (!owner)
            owner = mainWidget();
        auto *dialog = new QProgressDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog->setObjectName(QStringLiteral("generating_report"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->reset();
        dialog->hide();
        vxReportBuilder::progressDialog = dialog;
        _ownsProgressDialog = true;
    }
    if (!vxReportBuilder::progressDialog && !autoMode)
        VX_ASSERT_WARNING("vxReportBuilder::progressDialog");
}

vxReportManager::~vxReportManager()
{
    if (vxReportBuilder::progressDialog) {
        delete vxReportBuilder::progressDialog;
        vxReportBuilder::progressDialog = nullptr;
    }
    // The mail of a user who closes the window is left to finish.
    if (_emailer && _emailer->state() != QProcess::NotRunning) {
        _emailer->disconnect(this);
        _emailer->setParent(nullptr);
        connect(_emailer, &QProcess::finished, _emailer, &QObject::deleteLater);
    }
    // The items own the reports; clear the tree while the manager still
    // exists, so no report outlives it unnoticed.
    if (_listView)
        _listView->clear();
}

void vxReportManager::connectListView()
{
    connect(_listView, &vxReportsListView::doubleClick, this, &vxReportManager::doubleClick);
    connect(_listView, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current, QTreeWidgetItem *) { currentChanged(current); });
    connect(_listView, &vxReportsListView::returnPressed, this, &vxReportManager::returnPressed);
    connect(_listView, &vxReportsListView::spacePressed, this, &vxReportManager::spacePressed);
    connect(_listView, &vxReportsListView::contextMenuRequested, this, &vxReportManager::contextMenuRequested);
}

void vxReportManager::createActions()
{
    _reportMenu = new QMenu(_listView);
    _reportMenu->setObjectName(QStringLiteral("report_context_menu"));
    _displayAsMenu = new QMenu(_listView);
    _displayAsMenu->setObjectName(QStringLiteral("display_as_context_menu"));

    struct ActionRow
    {
        QAction **action;
        const char *objectName;
        const char *text;
        const char *statusTip;
        void (vxReportManager::*slot)();
    };
    const ActionRow rows[] = {
        { &_runReportAction, "run_report_action", QT_TR_NOOP("&Run"), QT_TR_NOOP("Run the selected report"),
            &vxReportManager::runAsHTML },
        { &_addReportAction, "add_report_action", QT_TR_NOOP("&Copy Custom Report..."),
            QT_TR_NOOP("Copy a new custom report for the selected report"), &vxReportManager::addCustomReport },
        { &_editReportAction, "edit_report_action", QT_TR_NOOP("&Edit Custom Report..."),
            QT_TR_NOOP("Edit the selected custom report"), &vxReportManager::editCustomReport },
        { &_deleteReportAction, "delete_report_action", QT_TR_NOOP("&Remove Custom Report"),
            QT_TR_NOOP("Removes the selected custom report"), &vxReportManager::deleteCustomReport },
        { &_importReportAction, "import_report_action", QT_TR_NOOP("&Import Custom Report..."),
            QT_TR_NOOP("Imports a custom report from an export file"), &vxReportManager::importCustomReport },
        { &_exportReportAction, "export_report_action", QT_TR_NOOP("E&xport Custom Report..."),
            QT_TR_NOOP("Exports the selected custom report to a file"), &vxReportManager::exportCustomReport },
        { &_expandAction, "report_expand_action", QT_TR_NOOP("Expand &All"),
            QT_TR_NOOP("Expand all the reports"), &vxReportManager::expandAll },
        { &_collapseAction, "report_collapse_action", QT_TR_NOOP("&Collapse All"),
            QT_TR_NOOP("Collapse all the reports"), &vxReportManager::collapseAll },
        { &_runCsvAction, "run_csv_action", QT_TR_NOOP("&CSV"),
            QT_TR_NOOP("Displays the report in comma separated values format"), &vxReportManager::runAsCSV },
        { &_runXmlAction, "run_xml_action", QT_TR_NOOP("&XML"), QT_TR_NOOP("Displays the report in xml format"),
            &vxReportManager::runAsXML },
        { &_runSqlAction, "run_sql_action", QT_TR_NOOP("&SQL"),
            QT_TR_NOOP("Displays the report in sql statement format"), &vxReportManager::runAsSQL },
        { &_runRawAction, "run_raw_action", QT_TR_NOOP("&Raw HTML"),
            QT_TR_NOOP("Displays the report in raw html code"), &vxReportManager::runRawHTML },
        { &_showQueryAction, "show_query_action", QT_TR_NOOP("SQL &Query"),
            QT_TR_NOOP("Displays the report's SQL query for troubleshooting"), &vxReportManager::showQueryHTML },
    };
    for (const ActionRow &row : rows) {
        auto *action = new QAction(tr(row.text), this);
        action->setObjectName(QLatin1String(row.objectName));
        action->setStatusTip(tr(row.statusTip));
        connect(action, &QAction::triggered, this, row.slot);
        *row.action = action;
    }
}

void vxReportManager::connectReport(vxReportBuilder *report)
{
    connect(report, &vxReportBuilder::customReportAdded, this, &vxReportManager::customReportAdded);
    connect(report, &vxReportBuilder::customReportEdited, this, &vxReportManager::customReportEdited);
    connect(report, &vxReportBuilder::customReportDeleted, this, &vxReportManager::customReportDeleted);
}

Qt::KeyboardModifiers vxReportManager::modifiers() const
{
    return _modifiers ? _modifiers() : QGuiApplication::keyboardModifiers();
}

QWidget *vxReportManager::dialogParent() const
{
    QWidget *main = mainWidget();
    return main ? main : _listView;
}

vxReportBuilder *vxReportManager::currentReport() const
{
    return _currentItem ? _currentItem->report() : nullptr;
}

QString vxReportManager::currentNotes() const
{
    vxReportBuilder *report = currentReport();
    return report ? report->notes() : QString();
}

bool vxReportManager::isChartReport() const
{
    vxReportBuilder *report = currentReport();
    return report && report->type() == 2;
}

QString vxReportManager::moduleName(int moduleId)
{
    switch (moduleId) {
    case 1000:
        return tr("Website");
    case 2000:
        return tr("Ranking");
    case 3000:
        return tr("Directory Submission");
    case 4000:
        return tr("Link Popularity");
    case 5000:
        return tr("Page Optimization");
    case 6000:
        return tr("Press Releases");
    case 7000:
        return tr("Site Monitoring");
    case 8000:
        return tr("Traffic Analysis");
    case 9000:
        return tr("Pay Per Click");
    default:
        return tr("Unknown Module");
    }
}

int vxReportManager::outputTypeForFormat(const QString &format)
{
    const QString word = format.toLower();
    if (word == QLatin1String("html"))
        return 1;
    if (word == QLatin1String("csv"))
        return 2;
    if (word == QLatin1String("xml"))
        return 3;
    if (word == QLatin1String("sql"))
        return 4;
    if (word == QLatin1String("chart"))
        return 6;
    return 0;
}

QString vxReportManager::fileFilter(int outputType)
{
    switch (outputType) {
    case 1:
    case 5:
        return tr("Web Page (*.htm *.html)");
    case 2:
        return tr("CSV File (*.csv)");
    case 3:
        return tr("XML File (*.xml)");
    case 4:
        return tr("SQL File (*.sql)");
    case 6:
        return tr("Chart Image File (*.png)");
    default:
        return QString();
    }
}

QString vxReportManager::extensionForType(int outputType)
{
    switch (outputType) {
    case 1:
    case 5:
        return tr(".html");
    case 2:
        return tr(".csv");
    case 3:
        return tr(".xml");
    case 4:
        return tr(".sql");
    case 6:
        return tr(".png");
    default:
        return QString();
    }
}

void vxReportManager::setAllOpen(bool open)
{
    WaitCursor wait;
    _listView->setUpdatesEnabled(false);
    for (int i = 0; i < _listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = _listView->topLevelItem(i);
        // Closing makes no items.
        if (auto *stock = dynamic_cast<vxStandardReportItem *>(item); stock && open)
            stock->makeCustomItems();
        item->setExpanded(open);
    }
    _listView->setUpdatesEnabled(true);
    _listView->viewport()->update();
}

void vxReportManager::expandAll()
{
    setAllOpen(true);
}

void vxReportManager::collapseAll()
{
    setAllOpen(false);
}

vxCustomReportItem *vxReportManager::findCustomItem(int customReportId, vxStandardReportItem *item) const
{
    if (!item)
        return nullptr;
    item->makeCustomItems();
    for (int i = 0; i < item->childCount(); ++i) {
        auto *custom = dynamic_cast<vxCustomReportItem *>(item->child(i));
        // The id first: only the report asked for is made.
        if (custom && custom->customReportId() == customReportId && custom->report())
            return custom;
    }
    return nullptr;
}

vxStandardReportItem *vxReportManager::findStandardItem(int standardReportId, int groupId) const
{
    if (_listView->topLevelItemCount() == 0) {
        VX_ASSERT_WARNING("item");
        return nullptr;
    }
    for (int i = 0; i < _listView->topLevelItemCount(); ++i) {
        auto *item = dynamic_cast<vxStandardReportItem *>(_listView->topLevelItem(i));
        if (item && item->groupId() == groupId && item->standardReportId() == standardReportId)
            return item;
    }
    return nullptr;
}

vxReportBuilder *vxReportManager::findReport(int groupId, int standardReportId, int customReportId)
{
    vxStandardReportItem *item = findStandardItem(standardReportId, groupId);
    if (!item) {
        autoLog->write(tr("Failed finding the standard report item: standard_id=%1, group_id=%2")
                           .arg(standardReportId)
                           .arg(groupId));
        return nullptr;
    }
    if (customReportId < 1)
        return item->report();
    vxCustomReportItem *custom = findCustomItem(customReportId, item);
    if (!custom) {
        autoLog->write(tr("Failed finding the custom report item: custom_id=%1").arg(customReportId));
        return nullptr;
    }
    return custom->report();
}

// The current item and the selection signals

void vxReportManager::currentChanged(QTreeWidgetItem *item)
{
    if (auto *stock = dynamic_cast<vxStandardReportItem *>(item)) {
        _currentItem = stock;
        emit standardReportSelected(item);
    } else if (auto *custom = dynamic_cast<vxCustomReportItem *>(item)) {
        _currentItem = custom;
        // A definition that did not load runs to nothing but its error page:
        // that shows at once, not the page of the report shown before.
        if (vxReportBuilder *report = custom->report(); report && report->isDamaged()) {
            clearDisplay();
            _displayPieced = false;
            if (_outputStack)
                _outputStack->setCurrentIndex(0);
            _reportView->setHtml(report->damagedPage());
        }
        emit customReportSelected(item);
    } else {
        _currentItem = nullptr;
        emit noReportSelected();
    }
}

// Runs

bool vxReportManager::checkReportSize()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return false;
    return ::checkReportSize(report, _listView);
}

void vxReportManager::runText(int outputType, bool richText, const QFont &font, bool tabStops)
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    if (!isAutoMode() && checkReportSize())
        return;
    if (_outputStack)
        _outputStack->setCurrentIndex(0);
    {
        WaitCursor wait;
        _reportView->setUpdatesEnabled(false);
        _reportView->clear();
        _reportView->setUpdatesEnabled(true);
    }
    _reportView->setFont(font);
    if (tabStops)
        _reportView->setTabStopDistance(20);
    report->setStale(true);
    report->run(outputType, &_progress);

    _reportView->setUpdatesEnabled(false);
    _displayPieced = false;
    const QString text = report->canceledOutput();
    // Save and print take this report from now on, also while a large one
    // still goes into the view.
    recordDisplay(outputType);
    // A failed run's output is its error page in every form: shown as the
    // page form shows it, never as text.
    if (richText || report->runFailed()) {
        if (!showRunPage(report, text))
            return;
    } else if (!showText(text)) {
        return;
    }
    _reportView->setUpdatesEnabled(true);
    vxReportBuilder::progressReset();
    emit reportDisplayed(_currentItem);
}

bool vxReportManager::showRunPage(vxReportBuilder *report, const QString &page)
{
    _reportView->setFont(report->font());
    // Relative picture names of the page resolve in the images folder.
    if (folders)
        _reportView->setSearchPaths({ folders->path(QStringLiteral("images")) });
    return showPage(page);
}

namespace {

// Where a piece by piece display stands after events ran: the manager, the
// view and its text as the display left them, else another command took
// over the view (another run, a new project, a link) or it is gone.
struct DisplayWatch
{
    QPointer<vxReportManager> manager;
    QPointer<QTextBrowser> view;
    QPointer<QTextDocument> document;
    int revision = 0;

    void note() { revision = document ? document->revision() : -1; }
    bool holds() const
    {
        return manager && view && document && view->document() == document && document->revision() == revision;
    }
};

} // namespace

bool vxReportManager::showPage(const QString &page)
{
    vxPageChunks pieces(page.size() < displayPieceBytes ? QString() : page, &displayedPage, displayPieceBytes,
        std::max(64, displayPieceBytes / 8));
    if (!pieces.isCut()) {
        WaitCursor wait;
        _reportView->setHtml(displayedPage(page));
        return true;
    }
    _displayPieced = true;
    vxReportBuilder::progressDisplay(pieces.count());
    DisplayWatch watch { this, _reportView, _reportView->document() };
    // Nobody undoes in a report view: the pieces need not be kept twice.
    watch.document->setUndoRedoEnabled(false);
    const auto undo = qScopeGuard([document = watch.document] {
        if (document)
            document->setUndoRedoEnabled(true);
    });
    int budgetMs = displaySliceMs > 0 ? kFirstPieceBudgetMs : 0;
    QString closing;
    while (!pieces.atEnd()) {
        QElapsedTimer slice;
        slice.start();
        pieces.appendSome(watch.document, budgetMs);
        watch.note();
        // Each edit that adds a table has the document go over all its
        // parts, so a slice takes longer the more the view holds: the work
        // of the next one shrinks to fit.
        const qint64 took = std::max<qint64>(slice.elapsed(), 1);
        if (displaySliceMs > 0)
            budgetMs = int(std::clamp<qint64>(budgetMs * displaySliceMs / took, 1, kPieceBudgetMs));
        _reportView->setUpdatesEnabled(true);
        if (pieces.atEnd())
            break;
        if (watch.document->characterCount() > displayCharacters)
            pieces.lineTables();
        const bool canceled = vxReportBuilder::progressDisplayStep(pieces.done());
        if (!watch.holds())
            return false;
        if (canceled) {
            vxReportBuilder::beep();
            closing = QStringLiteral("<p><font size=+3><b>%1</b></font>").arg(vxReportBuilder::tr("Report Canceled"));
            break;
        }
    }
    if (!closing.isEmpty()) {
        QTextCursor cursor(watch.document);
        cursor.movePosition(QTextCursor::End);
        // Inserted HTML joins the block it lands in: after a table's line
        // that is the last row.
        if (!cursor.block().text().isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertHtml(closing);
    }
    return true;
}

bool vxReportManager::showText(const QString &text)
{
    if (text.size() < displayPieceBytes) {
        WaitCursor wait;
        _reportView->setPlainText(text);
        return true;
    }
    // Plain text adds no tables: it goes in by the line, whole.
    _displayPieced = true;
    _reportView->clear();
    DisplayWatch watch { this, _reportView, _reportView->document() };
    watch.document->setUndoRedoEnabled(false);
    const auto undo = qScopeGuard([document = watch.document] {
        if (document)
            document->setUndoRedoEnabled(true);
    });
    QTextCursor cursor(watch.document);
    // The view lays the text out once it is in: how much goes into one slice
    // follows how long the last one took.
    qsizetype sliceChars = displaySliceMs > 0 ? 32768 : 1;
    constexpr qsizetype kStep = 65536; // characters per progress step
    qsizetype at = 0;
    vxReportBuilder::progressDisplay(int((text.size() + kStep - 1) / kStep));
    while (at < text.size()) {
        QElapsedTimer slice;
        slice.start();
        qsizetype end = text.indexOf(QLatin1Char('\n'), std::min(at + sliceChars, text.size() - 1));
        end = end < 0 ? text.size() : end + 1;
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text.mid(at, end - at));
        watch.note();
        at = end;
        _reportView->setUpdatesEnabled(true);
        const qint64 took = std::max<qint64>(slice.elapsed(), 1);
        if (displaySliceMs > 0)
            sliceChars = std::clamp<qsizetype>(sliceChars * displaySliceMs / took, 4096, 1 << 20);
        if (at >= text.size())
            break;
        const bool canceled = vxReportBuilder::progressDisplayStep(int(at / kStep));
        if (!watch.holds())
            return false;
        if (canceled) {
            vxReportBuilder::beep();
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("\n") + vxReportBuilder::tr("Report Canceled"));
            break;
        }
    }
    cursor.movePosition(QTextCursor::Start);
    _reportView->setTextCursor(cursor);
    return true;
}

void vxReportManager::recordDisplay(int outputType)
{
    vxReportBuilder *report = currentReport();
    _displayedReport = report;
    _displayedType = outputType;
    _displayedGroupId = _currentItem ? _currentItem->groupId() : 0;
    _displayedReportId = report ? report->id() : 0;
    _displayedCustomId = report ? report->customReportId() : 0;
}

void vxReportManager::runAsHTML()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    if (report->type() == 2) {
        runAsChart();
        return;
    }
    runText(1, true, report->font(), false);
}

void vxReportManager::runRawHTML()
{
    runText(1, false, _fixedFont, true);
}

void vxReportManager::runAsCSV()
{
    runText(2, false, _fixedFont, false);
}

void vxReportManager::runAsXML()
{
    runText(3, false, _fixedFont, true);
}

void vxReportManager::runAsSQL()
{
    runText(4, false, _fixedFont, true);
}

void vxReportManager::runAsChart()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    if (!isAutoMode() && checkReportSize())
        return;
    if (_outputStack)
        _outputStack->setCurrentIndex(1);
    report->setStale(true);
    report->run(6, &_progress);
    if (report->runFailed()) {
        // No chart was made: the page tells why, where an empty chart (or
        // the one of an earlier run) would pass for the report.
        if (_chartWidget) {
            _chartWidget->setData(_emptyChartData);
            _chartWidget->setParams(_emptyChartParams);
        }
        if (_outputStack)
            _outputStack->setCurrentIndex(0);
        _displayPieced = false;
        recordDisplay(6);
        if (!showRunPage(report, report->canceledOutput()))
            return;
        vxReportBuilder::progressReset();
        emit reportDisplayed(_currentItem);
        return;
    }
    vxReportBuilder::progressReset();

    WaitCursor wait;
    if (_chartWidget) {
        _chartWidget->setUpdatesEnabled(false);
        _chartWidget->setData(report->chartData());
        _chartWidget->setParams(report->chartParams());
        _chartWidget->setUpdatesEnabled(true);
        _chartWidget->repaint();
    }
    recordDisplay(6);
    emit reportDisplayed(_currentItem);
}

void vxReportManager::showQueryHTML()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    crReportSettings settings = report->settings();
    settings._Troubleshooting = 1;
    report->setSettings(settings);
    report->setStale(true);
    runAsHTML();
    // runAsHTML may have removed nothing, but a size check can stop it; the
    // report is still the current one either way.
    if (report->type() == 2) {
        if (_outputStack)
            _outputStack->setCurrentIndex(0);
        _reportView->setHtml(report->canceledOutput());
    }
    settings = report->settings();
    settings._Troubleshooting = 0;
    report->setSettings(settings);
}

void vxReportManager::doubleClick(QTreeWidgetItem *item)
{
    if (!dynamic_cast<vxReportItem *>(item))
        return;
    const Qt::KeyboardModifiers held = modifiers();
    if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier)) {
        vxReportBuilder *report = static_cast<vxReportItem *>(item)->report();
        if (!report)
            return;
        const crReportSettings kept = report->settings();
        crReportSettings banner = kept;
        banner._Header = QStringLiteral(
                             "<center><font size=+6 color=tomato>*** Sample Report ***</font></center><hr>")
            + kept._Header;
        report->setSettings(banner);
        runAsHTML();
        crReportSettings restored = report->settings();
        restored._Header = kept._Header;
        report->setSettings(restored);
        // The next run must not reuse the page with the banner.
        report->setStale(true);
    } else if (held & Qt::ControlModifier) {
        showQueryHTML();
    } else {
        runAsHTML();
    }
}

void vxReportManager::returnPressed(QTreeWidgetItem *)
{
    if (modifiers() & Qt::ControlModifier)
        showQueryHTML();
    else
        runAsHTML();
}

void vxReportManager::spacePressed(QTreeWidgetItem *item)
{
    returnPressed(item);
}

void vxReportManager::runLast()
{
    if (!_currentItem)
        return;
    if (modifiers() & Qt::ControlModifier) {
        showQueryHTML();
        return;
    }
    switch (_displayedType) {
    case 2:
        runAsCSV();
        break;
    case 3:
        runAsXML();
        break;
    case 4:
        runAsSQL();
        break;
    default:
        runAsHTML();
        break;
    }
}

// The context menu

void vxReportManager::contextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos, int)
{
    _reportMenu->clear();
    _displayAsMenu->clear();
    if (auto *reportItem = dynamic_cast<vxReportItem *>(item)) {
        _reportMenu->addAction(_runReportAction);
        QAction *displayAs = _reportMenu->addMenu(_displayAsMenu);
        displayAs->setText(tr("&Display As"));
        vxReportBuilder *report = reportItem->report();
        if (!report || report->type() != 2) {
            _displayAsMenu->addAction(_runCsvAction);
            _displayAsMenu->addAction(_runXmlAction);
            _displayAsMenu->addAction(_runSqlAction);
            _displayAsMenu->addSeparator();
            _displayAsMenu->addAction(_runRawAction);
            _displayAsMenu->addSeparator();
        }
        _displayAsMenu->addAction(_showQueryAction);
        _reportMenu->addSeparator();
        _reportMenu->addAction(_addReportAction);
        _reportMenu->addAction(_editReportAction);
        _reportMenu->addAction(_deleteReportAction);
        _reportMenu->addSeparator();
        _reportMenu->addAction(_importReportAction);
        _reportMenu->addAction(_exportReportAction);
        _reportMenu->addSeparator();
        _reportMenu->addAction(_expandAction);
        _reportMenu->addAction(_collapseAction);
        const bool custom = dynamic_cast<vxCustomReportItem *>(_currentItem) != nullptr;
        _editReportAction->setEnabled(custom);
        _deleteReportAction->setEnabled(custom);
        _exportReportAction->setEnabled(custom);
    } else {
        _reportMenu->addAction(_expandAction);
        _reportMenu->addAction(_collapseAction);
    }
    _reportMenu->exec(globalPos);
}

// Custom report commands

void vxReportManager::addCustomReport()
{
    vxReportBuilder *report = currentReport();
    if (!report) {
        VX_ASSERT_WARNING("_currentItem");
        return;
    }
    report->addCustomReport();
}

void vxReportManager::editCustomReport()
{
    auto *item = dynamic_cast<vxCustomReportItem *>(_currentItem);
    if (!item || !item->report()) {
        VX_ASSERT_WARNING("item");
        return;
    }
    item->report()->editCustomReport();
}

void vxReportManager::deleteCustomReport()
{
    auto *item = dynamic_cast<vxCustomReportItem *>(_currentItem);
    if (!item || !item->report()) {
        VX_ASSERT_WARNING("item");
        return;
    }
    // The chart widget must not show data of a report that may go.
    if (_chartWidget) {
        _chartWidget->setData(_emptyChartData);
        _chartWidget->setParams(_emptyChartParams);
    }
    item->report()->deleteCustomReport();
}

void vxReportManager::customReportDeleted(QObject *object)
{
    auto *item = dynamic_cast<vxCustomReportItem *>(_currentItem);
    auto *report = qobject_cast<vxReportBuilder *>(object);
    if (!item || !report || item->report() != report) {
        VX_ASSERT_WARNING("item");
        return;
    }
    if (_displayedCustomId == report->customReportId()) {
        clearDisplay();
        emit reportDisplayed(_currentItem);
    }
    auto *parent = dynamic_cast<vxStandardReportItem *>(item->parent());

    QTreeWidgetItem *next = _listView->itemBelow(item);
    if (!dynamic_cast<vxCustomReportItem *>(next)) {
        next = _listView->itemAbove(item);
        if (!dynamic_cast<vxCustomReportItem *>(next))
            next = parent;
    }
    // The report is still emitting the signal that brought us here: it goes
    // once control is back in the event loop.
    item->takeReport();
    report->deleteLater();
    _currentItem = nullptr;
    delete item;

    _listView->setCurrentItem(next);
    currentChanged(next);
    if (next)
        next->setSelected(next->flags() & Qt::ItemIsSelectable);
    if (parent)
        parent->updateText();
}

void vxReportManager::clearDisplay()
{
    _reportView->clear();
    if (_chartWidget) {
        _chartWidget->setData(_emptyChartData);
        _chartWidget->setParams(_emptyChartParams);
        _chartWidget->repaint();
    }
    _displayedType = 0;
    _displayedReport = nullptr;
}

void vxReportManager::customReportAdded(QObject *object)
{
    auto *report = qobject_cast<vxReportBuilder *>(object);
    if (!_currentItem) {
        VX_ASSERT_WARNING("_currentItem");
        if (report)
            report->deleteLater();
        return;
    }
    if (!report) {
        VX_ASSERT_WARNING("report");
        return;
    }
    connectReport(report);
    auto *stock = dynamic_cast<vxStandardReportItem *>(_currentItem);
    if (!stock)
        stock = dynamic_cast<vxStandardReportItem *>(_currentItem->parent());
    if (!stock) {
        VX_ASSERT_WARNING("item");
        report->deleteLater();
        return;
    }
    // After the stored ones.
    stock->makeCustomItems();
    QTreeWidgetItem *last = stock->childCount() > 0 ? stock->child(stock->childCount() - 1) : nullptr;
    auto *item = new vxCustomReportItem(stock, last, report->reportName(), report);
    if (_loadingReportFiles)
        return;
    _listView->setCurrentItem(item);
    _listView->scrollToItem(item);
    stock->updateText();
    runLast();
}

void vxReportManager::customReportEdited(QObject *object)
{
    auto *item = dynamic_cast<vxCustomReportItem *>(_currentItem);
    if (!item) {
        VX_ASSERT_WARNING("item");
        return;
    }
    auto *report = qobject_cast<vxReportBuilder *>(object);
    if (!report) {
        VX_ASSERT_WARNING("report");
        return;
    }
    item->showName(report->reportName());
    item->setTypeIcon(report);
    runLast();
}

void vxReportManager::upload()
{
    vxReportBuilder::beep();
}

// Saving and printing

bool vxReportManager::writeOutputFile(const QString &path, const QString &text)
{
    vxSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void vxReportManager::save()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    // The error page of a failed run is no report: saved, it would replace
    // a good file and pass for one.
    if (_displayedReport && _displayedReport->runFailed()) {
        vxMessageBox::warning(dialogParent(), QStringLiteral("Save Report As"),
            tr("The report failed and was not saved: %1").arg(_displayedReport->failureText()));
        return;
    }
    const QString start = rememberedFolder(vxReportMruKeys::saveFolder);
    QString proposed = report->customReportFileName();
    if (modifiers() & Qt::ControlModifier)
        proposed += QStringLiteral("_Sample");
    else
        proposed += QStringLiteral("_[[yyyy]][[MM]][[dd]]");
    const QString startPath = vxFolders::addSeparator(start) + expandPlaceholders(proposed);
    QString fileName = askFileName(dialogParent(), QStringLiteral("save_report"), QStringLiteral("Save Report As"),
        startPath, fileFilter(_displayedType), true);
    if (fileName.isEmpty())
        return;
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        fileName += extensionForType(_displayedType);
    if (!confirmReplace(fileName))
        return;
    vxReportMruKeys::saveFolder.setValue(folderOf(fileName));

    if (report->type() == 2) {
        bool saved = false;
        if (_chartWidget) {
            vxSaveFile file(fileName);
            saved = file.open(QIODevice::WriteOnly) && _chartWidget->grab().save(&file, "PNG") && file.commit();
        }
        if (!saved)
            vxMessageBox::warning(dialogParent(), QStringLiteral("Save Report As"),
                tr("Failed saving chart: '%1'").arg(fileName));
        return;
    }
    // The text the run gave, byte for byte: the browser would write its own
    // rendering of a page.
    const QString text = _displayedReport ? _displayedReport->output() : _reportView->toPlainText();
    if (!writeOutputFile(fileName, text))
        vxMessageBox::warning(dialogParent(), QStringLiteral("Save Report As"),
            tr("Failed saving report: '%1'").arg(fileName));
}

void vxReportManager::print()
{
    vxReportBuilder *report = currentReport();
    if (!report)
        return;
    // The error page of a failed run is no report, on paper either.
    if (_displayedReport && _displayedReport->runFailed()) {
        vxMessageBox::warning(dialogParent(), tr("Print Report"),
            tr("The report failed and was not printed: %1").arg(_displayedReport->failureText()));
        return;
    }
    if (!sharedPrinter) {
        qWarning("vxReportManager::print: no shared printer");
        return;
    }
    WaitCursor wait;
    const crLayout &layout = report->settings().crLayout;
    sharedPrinter->setPageOrientation(layout.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog setup(sharedPrinter, _listView);
    if (setup.exec() == QDialog::Accepted) {
        if (QStatusBar *bar = mainStatusBar())
            bar->showMessage(tr("Printing Report..."));
        QCoreApplication::processEvents();
        sharedPrinter->setFullPage(true);
        const crMargins &margins = layout.crMargins;
        const int left = layout.marginPixels(margins._Left, sharedPrinter->logicalDpiX());
        const int top = layout.marginPixels(margins._Top, sharedPrinter->logicalDpiY());
        const int right = layout.marginPixels(margins._Right, sharedPrinter->logicalDpiX());
        const int bottom = layout.marginPixels(margins._Bottom, sharedPrinter->logicalDpiY());
        if (_displayedType == 6 && _chartWidget) {
            QPainter painter;
            if (painter.begin(sharedPrinter)) {
                // The margins become the chart's leading for this page only;
                // the widget keeps its own.
                vxChartParams params = _chartWidget->params();
                params.setGlobalLeading(left, top, right, bottom);
                vxChartPainter::paint(
                    &painter, QRectF(0, 0, sharedPrinter->width(), sharedPrinter->height()), params, _chartWidget->data());
                painter.end();
            }
        } else {
            // The page as rich text, whatever the display showed.
            // Pictures from where the view takes them, and nowhere else.
            vxTextDocument document;
            document.setResourceFolders(_reportView->searchPaths());
            document.setDefaultFont(QApplication::font());
            document.setDefaultStyleSheet(_reportView->document()->defaultStyleSheet());
            // A page that went in piece by piece prints from the report
            // itself: the view may hold only its first part.
            if (_displayPieced && _displayedReport)
                document.setHtml(displayedPage(_displayedReport->output()));
            else
                document.setHtml(_reportView->toHtml());
            printRichText(sharedPrinter, &document, QMargins(left, top, right, bottom));
        }
    }
    if (QStatusBar *bar = mainStatusBar())
        bar->clearMessage();
}
