/*
 * Builds a fixed-size dialog whose children are placed by pixel coordinates, without a layout. The
 * constructor creates the widgets, lets languageChange() fill in the translatable texts, connects
 * the buttons and ends with init(), which replaces the version and the page with the real values.
 * The order matters, because languageChange() writes to the same version label and text browser as
 * init(). The folder paths come from the shared folders object, which may be null here; the page
 * then shows empty paths.
 */
#include "vxaboutbase.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "cvversion.h"
#include "vxfileversion.h"
#include "vxfolders.h"
#include "vximages.h"
#include "vxlicenseviewerdialog.h"
#include "vxtextbrowser.h"

namespace {

// Starts from the font the label gets from its parent and changes only the weight, so the dialog's
// family is kept. The parent owns the label, so callers need not delete it.
QLabel *boldLabel(QWidget *parent, const char *name, const QRect &place, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    return label;
}

// Gives an empty string while the folders object does not exist, so the page can still be built
// without it.
QString folderPath(const QString &key)
{
    return folders ? folders->path(key) : QString();
}

} // namespace

vxAboutBase::vxAboutBase(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxAboutBase") : name);
    setModal(modal);
    // Set on the dialog so that the child widgets inherit the family; boldLabel() relies on this.
    QFont dialogFont = font();
    dialogFont.setFamily(QStringLiteral("Verdana"));
    setFont(dialogFont);

    backgroundFrame = new QFrame(this);
    backgroundFrame->setObjectName(QStringLiteral("backgroundFrame"));
    backgroundFrame->setGeometry(1, 0, 616, 320);
    backgroundFrame->setFrameShape(QFrame::NoFrame);

    // The caption ends at x = 168 + 60 = 228 and is right-aligned; the value starts at 232 and is
    // left-aligned. They read as one line with a gap of 4 pixels.
    versionTextLabel = boldLabel(backgroundFrame, "versionTextLabel", QRect(168, 82, 60, 20), Qt::AlignRight);
    versionLabel = boldLabel(backgroundFrame, "versionLabel", QRect(232, 82, 240, 20), Qt::AlignLeft);

    licenseBrowser = new vxTextBrowser(backgroundFrame);
    licenseBrowser->setObjectName(QStringLiteral("licenseBrowser"));
    licenseBrowser->setGeometry(168, 110, 440, 190);
    licenseBrowser->setFrameStyle(QFrame::Box | QFrame::Sunken);
    licenseBrowser->setReadOnly(true);
    // A click on a link in the page must not make the browser load another document in place of
    // this one.
    licenseBrowser->setOpenLinks(false);
    QPalette browserPalette = licenseBrowser->palette();
    browserPalette.setColor(QPalette::Base, QColor(235, 243, 221));
    licenseBrowser->setPalette(browserPalette);

    line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setGeometry(0, 321, 618, 2);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Plain);
    QPalette linePalette = line1->palette();
    linePalette.setColor(QPalette::WindowText, QColor(148, 147, 167));
    line1->setPalette(linePalette);

    licenseButton = new QPushButton(this);
    licenseButton->setObjectName(QStringLiteral("licenseButton"));
    licenseButton->setGeometry(11, 334, 220, 25);
    // In a dialog a push button is auto-default unless told otherwise and would take over the
    // default role on getting the focus. Switched off here, so OK keeps that role.
    licenseButton->setAutoDefault(false);
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(525, 334, 82, 25);
    okButton->setDefault(true);

    languageChange();
    // There is no layout to supply a minimum size, so the numbers have to cover the children: OK
    // ends at 525 + 82 = 607 across and 334 + 25 = 359 down, which leaves 11 pixels on both sides.
    resize(QSize(618, 370).expandedTo(minimumSizeHint()));
    setMinimumSize(618, 370);

    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(licenseButton, &QPushButton::clicked, this, &vxAboutBase::viewLicenseClicked);

    // Has to follow languageChange(), which leaves a pattern in the version label and only the
    // legal notice in the browser.
    init();
}

vxAboutBase::~vxAboutBase() = default;

void vxAboutBase::init()
{
    QString version = mainProgramVersion(-1);
    // The running program's own version when its file cannot be read (a copy elsewhere, a test).
    if (version.isEmpty())
        version = QStringLiteral(CV_VERSION_FULL);
    versionLabel->setText(tr("%1").arg(version));

    // Without this a child frame does not paint its own Window brush, and the picture set below
    // would not show.
    backgroundFrame->setAutoFillBackground(true);
    QPalette framePalette = backgroundFrame->palette();
    framePalette.setBrush(QPalette::Window, QBrush(loadPixmap(QStringLiteral("about.png"))));
    backgroundFrame->setPalette(framePalette);

    // Versions and paths are plain text and are escaped before they join the markup: a folder
    // "a&b" is written as "a&amp;b". legalNotice() is appended as it is, because it holds markup
    // itself.
    QString page = QStringLiteral("<br><br><table>");
    page += QStringLiteral("<tr><td><nobr><b>Trovik Version:</b></nobr></td><td>")
        + queryProgramVersion(-1).toHtmlEscaped() + QStringLiteral("</td></tr>");
    page += QStringLiteral("<tr><td><b>App Folder:</b></td><td>")
        + folderPath(QStringLiteral("app")).toHtmlEscaped() + QStringLiteral("</td></tr>");
    page += QStringLiteral("<tr><td><b>App Data:</b></td><td>")
        + (folders ? folders->dataPath() : QString()).toHtmlEscaped() + QStringLiteral("</td></tr>");
    page += QStringLiteral("<tr><td><b>Projects:</b></td><td>")
        + folderPath(QStringLiteral("projects")).toHtmlEscaped() + QStringLiteral("</td></tr>");
    page += QStringLiteral("</table>");
    page += QStringLiteral("<p><b>") + tr("Additional Information") + QStringLiteral("</b></p>");
    page += QStringLiteral("<p>")
        + tr("Reports and notices are e-mailed with sendEmail, the e-mail client by Brandon Zehm "
             "(caspian@dotconf.net).")
        + QStringLiteral("</p>");
    page += QStringLiteral("<br>") + legalNotice();
    licenseBrowser->setHtml(page);
}

QString vxAboutBase::legalNotice() const
{
    return tr("<p>Corvelle is a trademark of Bexmoor. Copyright &copy; Bexmoor. All rights reserved.</p>"
              "<p><b>Warning:</b> This computer program is protected by copyright law and international "
              "treaties. Unauthorized reproduction or distribution of this program, or any portion of it, "
              "may result in severe civil and criminal penalties, and will be prosecuted to the maximum "
              "extent possible under the law.</p>");
}

void vxAboutBase::viewLicenseClicked()
{
    // Lives on the stack: exec() returns when the viewer is closed, and the viewer is destroyed
    // right after. Qt::CustomizeWindowHint with just the title hint gives a title bar without the
    // usual buttons.
    vxLicenseViewerDialog viewer(
        this, QString(), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    viewer.exec();
}

// Virtual, but the call from the constructor runs this version even for a subclass that overrides
// it.
void vxAboutBase::languageChange()
{
    setWindowTitle(tr("About Corvelle"));
    licenseButton->setText(tr("View End-User License Agreement"));
    okButton->setText(tr("OK"));
    versionTextLabel->setText(tr("Version:"));
    versionLabel->setText(tr("%1.%2.%3.%4", "%1=major, %2=minor, %3=release, %4=build"));
    licenseBrowser->setHtml(legalNotice());
}
