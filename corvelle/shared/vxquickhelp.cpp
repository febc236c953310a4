/*
 * Shows HTML help pages in a browser below a row of buttons for moving through the history,
 * finding and printing. The constructor builds the widgets, sets their texts and connects the
 * signals, and only then lets init() open the first page, so that load already passes through the
 * connected slots. While a page loads, PageBrowser notes the path it was looked for under and
 * whether it was there. sourceChanged() reads these notes afterwards and puts a message in place
 * of a missing page. Printing works on a copy of the document, so the page on screen keeps its
 * layout.
 */
#include "vxquickhelp.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "vxfolders.h"
#include "vximages.h"
#include "vxprinter.h"
#include "vxquickhelpfinddialog.h"
#include "vxtextbrowser.h"
#include "vxtextdocument.h"

namespace {

QToolButton *makeToolButton(const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    return button;
}

// Gives a null string while the global folders object is not set.
QString helpFolder()
{
    return folders ? folders->path(QStringLiteral("help")) : QString();
}

// Remembers where the last page was looked for and whether it was there: the
// browser resolves a relative name against the page it came from, then in its
// search paths, and reports only the name it was given.
class PageBrowser : public vxTextBrowser
{
public:
    using vxTextBrowser::vxTextBrowser;

    // The notes are taken from the real result before a placeholder stands in for missing data;
    // otherwise a missing page would look found.
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant data = vxTextDocument::programResource(type, name, searchPaths());
        // A page's pictures and style sheets come through here too, after the page itself. Without
        // this test, one missing picture would mark the whole page as missing.
        if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource) {
            lastPage = pagePath(name);
            lastPageFound = data.isValid();
        }
        return data.isValid() ? data : vxTextDocument::placeholder(type);
    }

    QString lastPage;
    // Starts as true so that no error message appears before a page has been asked for.
    bool lastPageFound = true;

private:
    // Finds the path to name in the error message. Absolute names are only cleaned; relative ones
    // are tried in each search path in order, and the first existing file wins.
    QString pagePath(const QUrl &name) const
    {
        if (name.isLocalFile() || QDir::isAbsolutePath(name.path()))
            return QDir::cleanPath(name.isLocalFile() ? name.toLocalFile() : name.path());
        const QStringList paths = searchPaths();
        for (const QString &path : paths) {
            const QString candidate = QDir(path).filePath(name.path());
            if (QFileInfo(candidate).isFile())
                return QDir::cleanPath(candidate);
        }
        // Found nowhere: name the place in the first search path, which setSource() makes the help
        // folder. value(0) gives an empty string for an empty list instead of reading past its
        // end.
        return QDir::cleanPath(QDir(paths.value(0)).filePath(name.path()));
    }
};

} // namespace

vxQuickHelp::vxQuickHelp(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxQuickHelp") : name);
    // Changes the family only; the point size stays that of the inherited font.
    setFont(QFont(QStringLiteral("Verdana"), font().pointSize()));

    frame4 = new QFrame(this);
    frame4->setObjectName(QStringLiteral("frame4"));
    frame4->setFrameShape(QFrame::Panel);
    frame4->setFrameShadow(QFrame::Sunken);

    frame3 = new QFrame(frame4);
    frame3->setObjectName(QStringLiteral("frame3"));
    frame3->setFrameShape(QFrame::StyledPanel);
    frame3->setFrameShadow(QFrame::Raised);

    backwardButton = makeToolButton("backwardButton", frame3);
    forwardButton = makeToolButton("forwardButton", frame3);
    homeButton = makeToolButton("homeButton", frame3);
    line1 = new QFrame(frame3);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setFrameShape(QFrame::VLine);
    line1->setFrameShadow(QFrame::Plain);
    line1->setFixedWidth(8);
    line1->setMaximumHeight(23);
    QPalette linePalette = line1->palette();
    // A plain frame draws its line in the WindowText colour, so this turns the separator light
    // grey.
    linePalette.setColor(QPalette::WindowText, QColor(185, 185, 185));
    line1->setPalette(linePalette);
    searchButton = makeToolButton("searchButton", frame3);
    printButton = makeToolButton("printButton", frame3);

    auto *row = new QHBoxLayout(frame3);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    row->addWidget(backwardButton);
    row->addWidget(forwardButton);
    row->addWidget(homeButton);
    row->addWidget(line1);
    row->addWidget(searchButton);
    row->addWidget(printButton);
    row->addStretch();

    auto *frameLayout = new QVBoxLayout(frame4);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(frame3);

    // Must be a PageBrowser, since sourceChanged() casts the member to that type without a check.
    browser = new PageBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setFrameShape(QFrame::Panel);
    QPalette browserPalette = browser->palette();
    browserPalette.setColor(QPalette::Base, QColor(255, 255, 225));
    browser->setPalette(browserPalette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(frame4);
    layout->addWidget(browser, 1);

    // Needs the buttons and the browser to exist already, as it sets texts on them.
    languageChange();

    connect(backwardButton, &QToolButton::clicked, browser, &QTextBrowser::backward);
    // The history signals switch the two buttons on and off. They are connected before init(), so
    // the first page already sets the right state.
    connect(browser, &QTextBrowser::backwardAvailable, backwardButton, &QToolButton::setEnabled);
    connect(forwardButton, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::forwardAvailable, forwardButton, &QToolButton::setEnabled);
    connect(homeButton, &QToolButton::clicked, browser, &QTextBrowser::home);
    connect(searchButton, &QToolButton::clicked, this, &vxQuickHelp::findClicked);
    connect(printButton, &QToolButton::clicked, this, &vxQuickHelp::printClicked);
    connect(browser, &QTextBrowser::sourceChanged, this, &vxQuickHelp::sourceChanged);

    init();
}

// The child widgets are deleted by their Qt parents.
vxQuickHelp::~vxQuickHelp() = default;

void vxQuickHelp::languageChange()
{
    setWindowTitle(tr("Quick Help"));
    backwardButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    backwardButton->setToolTip(tr("Backward"));
    backwardButton->setWhatsThis(tr("Moves backward one topic"));
    forwardButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    forwardButton->setToolTip(tr("Forward"));
    forwardButton->setWhatsThis(tr("Moves forward one topic"));
    homeButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    homeButton->setToolTip(tr("Quick Start Guide"));
    homeButton->setWhatsThis(tr("Displays the Quick Start Guide index"));
    searchButton->setToolTip(tr("Find"));
    searchButton->setWhatsThis(tr("Searches within the current topic"));
    printButton->setToolTip(tr("Print"));
    printButton->setWhatsThis(tr("Prints the current topic"));
    browser->setWhatsThis(tr("Displays the current Quick Start topic"));
}

void vxQuickHelp::init()
{
    backwardButton->setIcon(loadIconSet(QStringLiteral("priortopic.png")));
    forwardButton->setIcon(loadIconSet(QStringLiteral("nexttopic.png")));
    homeButton->setIcon(loadIconSet(QStringLiteral("hometopic.png")));
    searchButton->setIcon(loadIconSet(QStringLiteral("searchtopic.png")));
    printButton->setIcon(loadIconSet(QStringLiteral("printtopic.png")));
    browser->setSearchPaths({ helpFolder() });
    setSource(QStringLiteral("index.html"));
}

// An empty name leaves the current page as it is.
void vxQuickHelp::setSource(const QString &name)
{
    if (name.isEmpty())
        return;
    // A page the program names by its path brings its folder along: its links
    // and pictures resolve there, and only there or in the help folder.
    const bool absolute = QDir::isAbsolutePath(name);
    // Set before the page is opened, because loading happens inside setSource() and uses these
    // paths. The list is replaced each time, so the folder of an earlier absolute page drops out:
    // "/srv/docs/a.html" gives the help folder and "/srv/docs", and a later "index.html" the help
    // folder alone.
    browser->setSearchPaths(absolute ? QStringList { helpFolder(), QFileInfo(name).absolutePath() }
                                     : QStringList { helpFolder() });
    // fromLocalFile() keeps characters such as "#" as part of the file name, while a relative name
    // is parsed as a URL, so "index.html#top" opens the page at that anchor.
    browser->setSource(absolute ? QUrl::fromLocalFile(name) : QUrl(name));
}

// Runs after loadResource() has made its notes. The URL argument is ignored because it holds only
// the name as given, while lastPage holds the full path for the message.
void vxQuickHelp::sourceChanged(const QUrl &)
{
    const auto *pages = static_cast<PageBrowser *>(browser);
    if (pages->lastPageFound)
        return;
    // The message replaces the content only; the history entry stays.
    browser->setPlainText(tr("Unable to locate help file: %1").arg(pages->lastPage));
}

void vxQuickHelp::findClicked()
{
    // CustomizeWindowHint drops the default title bar buttons, and only the title is asked for
    // again.
    vxQuickHelpFindDialog dialog(browser, QStringLiteral("quick_help_find"), true,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.exec();
}

// Override cursors form a stack, so each way out after setOverrideCursor() has to restore exactly
// once; the missing-printer exit comes before it and must not.
void vxQuickHelp::printClicked()
{
    if (!sharedPrinter) {
        qWarning("vxQuickHelp::printClicked: no shared printer");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog writes the user's choices into the shared printer itself, which is how they reach
    // printPage() and stay for the next print.
    QPrintDialog setup(sharedPrinter, this);
    if (setup.exec() != QDialog::Accepted) {
        QApplication::restoreOverrideCursor();
        return;
    }
    printPage(sharedPrinter);
    QApplication::restoreOverrideCursor();
}

// Returns what printRichText() reports. The copy is a child of the browser's document, but the
// unique_ptr deletes it first; a deleted QObject leaves its parent, so it is not deleted twice.
bool vxQuickHelp::printPage(QPrinter *printer)
{
    // A copy laid out for the printer; its parent document resolves pictures
    // as the browser does.
    std::unique_ptr<QTextDocument> document(browser->document()->clone(browser->document()));
    // Prints in the application font instead of the Verdana set for this window.
    document->setDefaultFont(QApplication::font());
    return printRichText(printer, document.get());
}
