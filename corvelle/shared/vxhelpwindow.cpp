/*
 * A help browser over one folder of HTML files, with index and search tabs on the left and the
 * page on the right. loadPages reads the folder once into _pages; fillIndex builds the index from
 * it and matchingPages answers searches from it. List entries carry their page's file name, or
 * several, in Qt::UserRole, which openItem reads back and passes to showPage. The show functions
 * all go through present, which loads the pages if need be and brings the window to the front.
 */
#include "vxhelpwindow.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "vxboundedfile.h"
#include "vximages.h"
#include "vxsplittertext.h"
#include "vxtextbrowser.h"
#include "vxtextdocument.h"

namespace {

constexpr qint64 kMaxPageSize = 1024 * 1024;
const QLatin1String kContentsPage("index.html");

QString readPage(const QString &path)
{
    QByteArray bytes;
    // A page that cannot be read here comes back empty, and loadPages then leaves it out of the
    // index and the search. showPage does not depend on this and can still open it.
    if (!readBoundedFile(path, kMaxPageSize, bytes))
        return QString();
    return QString::fromUtf8(bytes);
}

QString firstMatch(const QString &text, const QRegularExpression &expression)
{
    const QRegularExpressionMatch match = expression.match(text);
    // The expression must have one capturing group. An empty result means either no match or an
    // empty group; callers treat both alike.
    return match.hasMatch() ? match.captured(1) : QString();
}

QToolButton *toolButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(loadIconSet(icon));
    button->setToolTip(tip);
    return button;
}

} // namespace

// Only builds and connects the widgets. No page is read until loadPages runs, at the first show or
// search.
vxHelpWindow::vxHelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , _folder(folder)
{
    setObjectName(QStringLiteral("help_window"));
    setWindowTitle(tr("Corvelle Help"));
    resize(780, 540);

    _backwardButton = toolButton(
        QStringLiteral("backwardButton"), QStringLiteral("priortopic.png"), tr("Backward"), this);
    _forwardButton
        = toolButton(QStringLiteral("forwardButton"), QStringLiteral("nexttopic.png"), tr("Forward"), this);
    _homeButton
        = toolButton(QStringLiteral("homeButton"), QStringLiteral("hometopic.png"), tr("Contents"), this);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(_backwardButton);
    buttons->addWidget(_forwardButton);
    buttons->addWidget(_homeButton);
    buttons->addStretch();

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));

    auto *indexPage = new QWidget(_tabs);
    _indexEdit = new QLineEdit(indexPage);
    _indexEdit->setObjectName(QStringLiteral("indexEdit"));
    _indexList = new QListWidget(indexPage);
    _indexList->setObjectName(QStringLiteral("indexList"));
    auto *indexLabel = new QLabel(tr("&Type the keyword to find:"), indexPage);
    indexLabel->setBuddy(_indexEdit);
    _topicsBox = new QWidget(indexPage);
    _topicsBox->setObjectName(QStringLiteral("topicsBox"));
    _topicsList = new QListWidget(_topicsBox);
    _topicsList->setObjectName(QStringLiteral("topicsList"));
    auto *topicsLabel = new QLabel(tr("Topics &found:"), _topicsBox);
    topicsLabel->setBuddy(_topicsList);
    auto *topicsLayout = new QVBoxLayout(_topicsBox);
    topicsLayout->setContentsMargins(0, 0, 0, 0);
    topicsLayout->addWidget(topicsLabel);
    topicsLayout->addWidget(_topicsList);
    // Stays hidden until showTopics meets an index entry that stands for more than one page.
    _topicsBox->hide();
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(_indexEdit);
    indexLayout->addWidget(_indexList, 2);
    indexLayout->addWidget(_topicsBox, 1);
    _tabs->addTab(indexPage, tr("&Index"));

    auto *searchPage = new QWidget(_tabs);
    _searchEdit = new QLineEdit(searchPage);
    _searchEdit->setObjectName(QStringLiteral("searchEdit"));
    auto *searchButton = new QPushButton(tr("&List Topics"), searchPage);
    _searchList = new QListWidget(searchPage);
    _searchList->setObjectName(QStringLiteral("searchList"));
    auto *searchLabel = new QLabel(tr("Type in the &word(s) to search for:"), searchPage);
    searchLabel->setBuddy(_searchEdit);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(_searchEdit);
    searchLayout->addWidget(searchButton);
    searchLayout->addWidget(_searchList);
    _tabs->addTab(searchPage, tr("&Search"));

    _browser = new vxTextBrowser(this);
    _browser->setObjectName(QStringLiteral("browser"));
    _browser->setSearchPaths({ _folder });

    _splitter = new QSplitter(Qt::Horizontal, this);
    _splitter->addWidget(_tabs);
    _splitter->addWidget(_browser);
    // Only the page view has a stretch factor, so it takes the extra width when the window grows.
    _splitter->setStretchFactor(1, 1);
    _splitter->setSizes({ 230, 550 });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(_splitter, 1);

    connect(_backwardButton, &QToolButton::clicked, _browser, &QTextBrowser::backward);
    connect(_browser, &QTextBrowser::backwardAvailable, _backwardButton, &QToolButton::setEnabled);
    connect(_forwardButton, &QToolButton::clicked, _browser, &QTextBrowser::forward);
    connect(_browser, &QTextBrowser::forwardAvailable, _forwardButton, &QToolButton::setEnabled);
    connect(_homeButton, &QToolButton::clicked, this, [this] { showPage(kContentsPage); });
    // textEdited fires for the user's typing only, not for setText, which is why showIndex calls
    // the slot itself.
    connect(_indexEdit, &QLineEdit::textEdited, this, &vxHelpWindow::indexTextEdited);
    connect(_indexEdit, &QLineEdit::returnPressed, this, [this] { openItem(_indexList->currentItem()); });
    connect(_indexList, &QListWidget::itemActivated, this, &vxHelpWindow::openItem);
    // Following the current item rather than a click keeps the topics right also when
    // indexTextEdited moves the selection.
    connect(_indexList, &QListWidget::currentItemChanged, this, &vxHelpWindow::showTopics);
    connect(_topicsList, &QListWidget::itemActivated, this, &vxHelpWindow::openItem);
    connect(_searchEdit, &QLineEdit::returnPressed, this, &vxHelpWindow::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &vxHelpWindow::runSearch);
    connect(_searchList, &QListWidget::itemActivated, this, &vxHelpWindow::openItem);
    // Deferred to the event loop because the page of the new tab has no final size yet while the
    // signal is delivered.
    connect(_tabs, &QTabWidget::currentChanged, this,
        [this] { QTimer::singleShot(0, this, &vxHelpWindow::fitIndex); });
    // A new browser has no history; from here on the availability signals connected above switch
    // the two buttons.
    _backwardButton->setEnabled(false);
    _forwardButton->setEnabled(false);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

vxHelpWindow::~vxHelpWindow() = default;

void vxHelpWindow::present()
{
    // The index is there however the window was opened (a dialog's Help
    // opens a page).
    loadPages();
    // Must come before the owner is set: windowHandle() is null until the native window has been
    // created.
    show();
    // Help asked for from a modal dialog would stay blocked for as long as
    // the dialog shows: the window belongs to that dialog meanwhile.
    QWidget *modal = QApplication::activeModalWidget();
    // With no modal dialog the owner is the parent again, which undoes what an earlier call from
    // within a dialog set.
    QWidget *owner = modal && modal != this ? modal : parentWidget();
    if (windowHandle() && owner && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    raise();
    activateWindow();
    // Once the layout has given the index its size.
    QTimer::singleShot(0, this, &vxHelpWindow::fitIndex);
}

void vxHelpWindow::fitIndex()
{
    // The first time the index is on screen its pane widens, within half the
    // window, so that its entries show whole; the user's drags stay.
    if (_indexFitted || !_indexList->isVisible() || _indexList->count() == 0)
        return;
    // Set only once there is a visible, filled list to measure. Calls that come too early return
    // above without using up the one chance, so opening on the search tab leaves the fitting to
    // the later switch to the index.
    _indexFitted = true;
    widenFirstPane(_splitter, firstPaneWidthFor(_splitter, _indexList, _indexList->sizeHintForColumn(0)));
}

bool vxHelpWindow::showPage(const QString &page)
{
    const QString path = QDir(_folder).filePath(page);
    // Checked before anything changes: on false the browser keeps its page and the window is not
    // shown or raised.
    if (!QFileInfo(path).isFile())
        return false;
    _browser->setSource(QUrl::fromLocalFile(path));
    present();
    return true;
}

QString vxHelpWindow::currentPage() const
{
    // A link followed inside a page leaves the name as the page wrote it.
    const QUrl source = _browser->source();
    // Also covers a browser without a page: an empty URL counts as relative and gives an empty
    // string.
    if (source.isRelative())
        return source.path();
    const QString path = source.toLocalFile();
    if (path.isEmpty())
        return QString();
    const QString relative = QDir(_folder).relativeFilePath(path);
    // In the folder "/help/qd", "/help/qd/a/b.html" gives "a/b.html", while "/help/other.html"
    // would give "../other.html" and so is returned as its full path.
    return relative.startsWith(QLatin1String("..")) ? path : relative;
}

bool vxHelpWindow::showSearch()
{
    loadPages();
    // Gives a window opened straight on the search something to show beside it. The result is
    // ignored, so a book without a contents page can still be searched.
    if (_browser->source().isEmpty())
        showPage(kContentsPage);
    // The number is the order of the addTab calls in the constructor: 0 is the index, 1 the
    // search.
    _tabs->setCurrentIndex(1);
    _searchEdit->clear();
    _searchList->clear();
    present();
    _searchEdit->setFocus();
    return true;
}

bool vxHelpWindow::showIndex(const QString &keyword)
{
    loadPages();
    if (_browser->source().isEmpty())
        showPage(kContentsPage);
    _tabs->setCurrentIndex(0);
    _indexEdit->setText(keyword);
    // Selects the first matching entry and, through currentItemChanged, fills the topics. An empty
    // keyword leaves the selection as it was.
    indexTextEdited(keyword);
    present();
    _indexEdit->setFocus();
    return true;
}

void vxHelpWindow::loadPages()
{
    if (_loaded)
        return;
    // Set before reading, so even an empty folder is read only once. Pages added or changed later
    // are not noticed by this window.
    _loaded = true;
    // The lazy group ends at the first closing tag, and the dot option lets a title run over
    // several lines.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywords(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"keywords\"\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    // Subfolders are not entered, so their pages open through links but appear in neither index
    // nor search. The name order carries over to _pages and thus to the search results.
    const QStringList files = QDir(_folder).entryList(
        { QStringLiteral("*.html"), QStringLiteral("*.htm") }, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString html = readPage(QDir(_folder).filePath(file));
        if (html.isEmpty())
            continue;
        Page page;
        page.file = file;
        page.title = vxTextDocument::plainText(firstMatch(html, title)).simplified();
        // The file name stands in for a missing title, so that no list shows a blank entry.
        if (page.title.isEmpty())
            page.title = file;
        for (const QString &keyword :
            firstMatch(html, keywords).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // For "Run, , Query" the split yields "Run", " " and " Query"; simplifying trims the
            // last and empties the middle one, which is then dropped.
            const QString plain = vxTextDocument::plainText(keyword).simplified();
            if (!plain.isEmpty())
                page.keywords << plain;
        }
        // Lower case, to match the lowered words of matchingPages.
        page.text = vxTextDocument::plainText(html).toLower();
        _pages << page;
    }
    fillIndex();
}

// Merges titles and keywords into sorted index entries. If a.html is titled "Print" and b.html has
// the keyword "print", the index gets one entry "Print" holding both files.
void vxHelpWindow::fillIndex()
{
    // One entry per text whatever its case, holding every page that names it.
    struct Entry
    {
        QString text;
        bool fromTitle = false;
        QStringList files;
    };
    QVector<Entry> entries;
    // Maps the case-folded text to a position in entries, not to a pointer, since push_back may
    // move the elements. The sort below makes the positions stale, so add must not be called after
    // it.
    QHash<QString, int> byText;
    const auto add = [&](const QString &text, const QString &file, bool title) {
        const auto found = byText.constFind(text.toCaseFolded());
        if (found == byText.cend()) {
            byText.insert(text.toCaseFolded(), int(entries.size()));
            entries.push_back({ text, title, { file } });
            return;
        }
        Entry &entry = entries[*found];
        // Spelt as a page's title spells it.
        if (title && !entry.fromTitle) {
            // The first title seen fixes the spelling; later titles and keywords that differ only
            // in case do not change it.
            entry.text = text;
            entry.fromTitle = true;
        }
        // A page that repeats its own title among its keywords is listed once.
        if (!entry.files.contains(file))
            entry.files << file;
    };
    for (const Page &page : qAsConst(_pages)) {
        add(page.title, page.file, true);
        for (const QString &keyword : page.keywords)
            add(keyword, page.file, false);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    _indexList->clear();
    for (const Entry &entry : qAsConst(entries)) {
        auto *item = new QListWidgetItem(entry.text, _indexList);
        item->setData(Qt::UserRole, entry.files);
    }
}

// Lists the pages of an index entry, sorted by title, when there are at least two. A null entry,
// as when nothing is current, or one with a single page clears and hides the box.
void vxHelpWindow::showTopics(QListWidgetItem *entry)
{
    _topicsList->clear();
    const QStringList files = entry ? entry->data(Qt::UserRole).toStringList() : QStringList();
    _topicsBox->setVisible(files.size() > 1);
    if (files.size() < 2)
        return;
    // Pointers into _pages are good here because nothing changes that list while they are in use.
    QVector<const Page *> pages;
    for (const Page &page : qAsConst(_pages)) {
        if (files.contains(page.file))
            pages << &page;
    }
    std::stable_sort(pages.begin(), pages.end(), [](const Page *a, const Page *b) {
        return QString::compare(a->title, b->title, Qt::CaseInsensitive) < 0;
    });
    for (const Page *page : qAsConst(pages)) {
        auto *item = new QListWidgetItem(page->title, _topicsList);
        // A plain string, unlike the list held by an index entry; toStringList in openItem turns
        // it into a list of one.
        item->setData(Qt::UserRole, page->file);
    }
}

void vxHelpWindow::indexTextEdited(const QString &text)
{
    // Every text starts with the empty string, so clearing the field would otherwise jump to the
    // first entry.
    if (text.isEmpty())
        return;
    for (int row = 0; row < _indexList->count(); ++row) {
        QListWidgetItem *item = _indexList->item(row);
        // The list is sorted, so this is the alphabetically first entry with that beginning.
        // Without a match the selection stays where it was.
        if (item->text().startsWith(text, Qt::CaseInsensitive)) {
            _indexList->setCurrentItem(item);
            _indexList->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Returns positions in _pages, in file name order, of the pages that contain all the words, in any
// order. Words match as parts of longer ones: "print set" finds a page with "printer settings".
QVector<int> vxHelpWindow::matchingPages(const QString &query)
{
    loadPages();
    const QStringList words
        = query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QVector<int> matches;
    // all_of is true for an empty range, so without this a blank query would match every page.
    if (words.isEmpty())
        return matches;
    for (int i = 0; i < _pages.size(); ++i) {
        const Page &page = _pages.at(i);
        if (std::all_of(words.begin(), words.end(),
                [&page](const QString &word) { return page.text.contains(word); }))
            matches << i;
    }
    return matches;
}

QStringList vxHelpWindow::searchTitles(const QString &query)
{
    QStringList titles;
    for (int i : matchingPages(query))
        titles << _pages.at(i).title;
    return titles;
}

void vxHelpWindow::runSearch()
{
    _searchList->clear();
    const QVector<int> matches = matchingPages(_searchEdit->text());
    for (int i : matches) {
        auto *item = new QListWidgetItem(_pages.at(i).title, _searchList);
        item->setData(Qt::UserRole, _pages.at(i).file);
    }
    // This entry has no Qt::UserRole data, so openItem gets an empty list for it and does nothing.
    // A blank query shows no message.
    if (matches.isEmpty() && !_searchEdit->text().trimmed().isEmpty())
        new QListWidgetItem(tr("No topics found"), _searchList);
}

void vxHelpWindow::openItem(QListWidgetItem *item)
{
    // Return in the index field passes the current item, which is null while nothing is selected.
    if (!item)
        return;
    const QStringList files = item->data(Qt::UserRole).toStringList();
    if (files.size() > 1) {
        // An index entry of several pages: the user picks one of its topics.
        showTopics(item);
        // Preselects the first topic and moves the focus there, so that a second Return opens it.
        _topicsList->setCurrentRow(0);
        _topicsList->setFocus();
        return;
    }
    if (!files.isEmpty() && !files.first().isEmpty())
        showPage(files.first());
}
