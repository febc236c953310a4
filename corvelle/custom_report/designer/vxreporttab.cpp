/*
 * Lays out the report page and keeps a working copy of the settings in step with it. The name,
 * titles and limit write to _customSettings through their change signals, while each button opens
 * a modal dialog filled from the working copy and writes back only on acceptance.
 * setCustomSettings() stores the current and the default settings and then shows them through
 * initializeAll(); restoreDefaults() copies the defaults over the working copy and shows that. The
 * owner asks canAccept() before taking the result from customSettings().
 */
#include "vxreporttab.h"

#include <array>
#include <climits>
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "vxcsvdialog.h"
#include "vxdesignerlook.h"
#include "vxemaildialog.h"
#include "vxmessagebox.h"
#include "vxlayouteditordialog.h"
#include "vxlegendeditordialog.h"
#include "vxnoteseditordialog.h"
#include "vxsqldialog.h"
#include "vxtexteditordialog.h"
#include "vxxmldialog.h"

namespace {

// The nearest weight of the old 0 to 99 scale, as the font class maps them.
int legacyWeight(int weight)
{
    // Each pair holds the old value first and the font class's weight second. A normal font,
    // weight 400, gives 50, and a bold one, 700, gives 75.
    static constexpr std::array<std::array<int, 2>, 9> weights { { { 0, QFont::Thin },
        { 12, QFont::ExtraLight }, { 25, QFont::Light }, { 50, QFont::Normal }, { 57, QFont::Medium },
        { 63, QFont::DemiBold }, { 75, QFont::Bold }, { 81, QFont::ExtraBold }, { 87, QFont::Black } } };
    int result = 50;
    int closest = INT_MAX;
    for (const auto &pair : weights) {
        const int distance = std::abs(pair[1] - weight);
        // The strict comparison keeps the earlier, lighter entry on a tie: 650 is 50 away from
        // both 600 and 700, so it gives 63 and not 75.
        if (distance < closest) {
            closest = distance;
            result = pair[0];
        }
    }
    return result;
}

// A push button in a dialog is an auto-default button unless told otherwise, so Enter in one of
// the page's line edits could press it and open a sub-dialog. Turning that off leaves Enter to the
// dialog's own buttons.
QPushButton *pageButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// Passing the box to the layout's constructor installs the layout on it. The closing stretch keeps
// the buttons at the top, so boxes with fewer buttons still line up with the tallest one.
QVBoxLayout *buttonColumn(QGroupBox *box, std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    for (QPushButton *button : buttons)
        column->addWidget(button);
    column->addStretch(1);
    return column;
}

// The settings store switches as the integers 0 and 1, so check box states pass through here on
// their way back.
int flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

// The order of the steps matters: languageChange() touches every label, box and button and so
// needs them all created, and the size depends on the captions. The signals are connected after
// the limit's first setValue(0), so building the page writes nothing to the settings.
vxReportTab::vxReportTab(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name.isEmpty() ? QStringLiteral("vxReportTab") : name);
    setDesignerFont(this);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    titleEdit = new QLineEdit(this);
    titleEdit->setObjectName(QStringLiteral("titleEdit"));
    textLabel3 = new QLabel(this);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    subTitleEdit = new QLineEdit(this);
    subTitleEdit->setObjectName(QStringLiteral("subTitleEdit"));

    groupBox5 = new QGroupBox(this);
    groupBox5->setObjectName(QStringLiteral("groupBox5"));
    headerButton = pageButton(groupBox5, "headerButton");
    legendButton = pageButton(groupBox5, "legendButton");
    notesButton = pageButton(groupBox5, "notesButton");
    footerButton = pageButton(groupBox5, "footerButton");
    buttonColumn(groupBox5, { headerButton, legendButton, notesButton, footerButton });
    groupBox4 = new QGroupBox(this);
    groupBox4->setObjectName(QStringLiteral("groupBox4"));
    layoutButton = pageButton(groupBox4, "layoutButton");
    fontButton = pageButton(groupBox4, "fontButton");
    buttonColumn(groupBox4, { layoutButton, fontButton });
    groupBox7 = new QGroupBox(this);
    groupBox7->setObjectName(QStringLiteral("groupBox7"));
    csvButton = pageButton(groupBox7, "csvButton");
    xmlButton = pageButton(groupBox7, "xmlButton");
    sqlButton = pageButton(groupBox7, "sqlButton");
    buttonColumn(groupBox7, { csvButton, xmlButton, sqlButton });
    groupBox6 = new QGroupBox(this);
    groupBox6->setObjectName(QStringLiteral("groupBox6"));
    emailButton = pageButton(groupBox6, "emailButton");
    buttonColumn(groupBox6, { emailButton });

    textLabel1_2 = new QLabel(this);
    textLabel1_2->setObjectName(QStringLiteral("textLabel1_2"));
    limitResults = new QSpinBox(this);
    limitResults->setObjectName(QStringLiteral("limitResults"));
    // A spin box stops at 99 by default, which would cut a larger stored limit; zero has to stay
    // in the range because it means no limit.
    limitResults->setRange(0, INT_MAX);
    limitResults->setSingleStep(1);
    limitResults->setValue(0);
    limitResults->setMinimumWidth(80);
    textLabel2_2 = new QLabel(this);
    textLabel2_2->setObjectName(QStringLiteral("textLabel2_2"));

    auto *texts = new QGridLayout;
    texts->setSpacing(6);
    texts->addWidget(textLabel1, 0, 0, Qt::AlignRight);
    texts->addWidget(nameEdit, 0, 1);
    // A fixed gap of 10 pixels in a row of its own sets the name apart from the two titles printed
    // below it.
    texts->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    texts->addWidget(textLabel2, 2, 0, Qt::AlignRight);
    texts->addWidget(titleEdit, 2, 1);
    texts->addWidget(textLabel3, 3, 0, Qt::AlignRight);
    texts->addWidget(subTitleEdit, 3, 1);
    auto *boxes = new QGridLayout;
    boxes->setSpacing(8);
    boxes->addWidget(groupBox5, 0, 0);
    boxes->addWidget(groupBox4, 0, 1);
    boxes->addWidget(groupBox7, 0, 2);
    boxes->addWidget(groupBox6, 0, 3);
    auto *limitRow = new QHBoxLayout;
    limitRow->setSpacing(6);
    limitRow->addWidget(textLabel1_2);
    limitRow->addWidget(limitResults);
    limitRow->addWidget(textLabel2_2);
    limitRow->addStretch(1);
    // The row spans all four box columns, so its long label does not widen the first one.
    boxes->addLayout(limitRow, 1, 0, 1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(12);
    layout->addLayout(texts);
    layout->addLayout(boxes);
    layout->addStretch(1);

    languageChange();
    resize(QSize(608, 308).expandedTo(minimumSizeHint()));

    connect(nameEdit, &QLineEdit::textChanged, this, &vxReportTab::nameChanged);
    connect(titleEdit, &QLineEdit::textChanged, this, &vxReportTab::titleChanged);
    connect(subTitleEdit, &QLineEdit::textChanged, this, &vxReportTab::subTitleChanged);
    connect(limitResults, qOverload<int>(&QSpinBox::valueChanged), this, &vxReportTab::limitResultsChanges);
    connect(legendButton, &QPushButton::clicked, this, &vxReportTab::legendClicked);
    connect(layoutButton, &QPushButton::clicked, this, &vxReportTab::layoutClicked);
    connect(fontButton, &QPushButton::clicked, this, &vxReportTab::fontClicked);
    connect(notesButton, &QPushButton::clicked, this, &vxReportTab::notesClicked);
    connect(headerButton, &QPushButton::clicked, this, &vxReportTab::headerClicked);
    connect(footerButton, &QPushButton::clicked, this, &vxReportTab::footerClicked);
    connect(csvButton, &QPushButton::clicked, this, &vxReportTab::csvClicked);
    connect(xmlButton, &QPushButton::clicked, this, &vxReportTab::xmlClicked);
    connect(sqlButton, &QPushButton::clicked, this, &vxReportTab::sqlClicked);
    connect(emailButton, &QPushButton::clicked, this, &vxReportTab::emailClicked);

    textLabel1->setBuddy(nameEdit);
    textLabel2->setBuddy(titleEdit);
    textLabel3->setBuddy(subTitleEdit);
    textLabel1_2->setBuddy(limitResults);
    // The array gives the tab order, and the loop links each widget to the one before it: 14
    // widgets make 13 links. A new control has to be put in at its place here, or Tab will reach
    // it out of turn.
    QWidget *chain[] = { nameEdit, titleEdit, subTitleEdit, headerButton, legendButton, notesButton,
        footerButton, layoutButton, fontButton, csvButton, xmlButton, sqlButton, emailButton, limitResults };
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

vxReportTab::~vxReportTab() = default;

void vxReportTab::changeEvent(QEvent *event)
{
    // The base class handles the event first; the captions are then set again only when the
    // language has changed, not on other changes such as font or style.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        languageChange();
}

QString vxReportTab::fontText(const QFont &font)
{
    // A font sized in pixels has no point size and reports -1, which is written as plain "-1". A
    // bold Verdana of 12 pixels with the default style hint becomes
    // "Verdana,-1,12,5,75,0,0,0,0,0".
    const QString size = font.pointSizeF() > 0 ? QString::number(font.pointSizeF()) : QStringLiteral("-1");
    return QStringList { font.family(), size, QString::number(font.pixelSize()),
        QString::number(font.styleHint()), QString::number(legacyWeight(font.weight())),
        QString::number(flag(font.italic())), QString::number(flag(font.underline())),
        QString::number(flag(font.strikeOut())), QString::number(flag(font.fixedPitch())),
        QStringLiteral("0") }
        .join(QLatin1Char(','));
}

// Returns a copy, so later edits on the page do not reach a result already taken.
crReportSettings vxReportTab::customSettings() const
{
    return _customSettings;
}

// Both sets must be stored before initializeAll() runs, as it reads the working copy. The defaults
// are kept apart and are not changed by edits.
void vxReportTab::setCustomSettings(const crReportSettings &current, const crReportSettings &defaults)
{
    _customSettings = current;
    _defaultSettings = defaults;
    initializeAll();
}

bool vxReportTab::canAccept()
{
    // A name made only of blanks counts as missing. The trimming serves this test alone; the
    // stored name keeps its blanks.
    if (!nameEdit->text().trimmed().isEmpty())
        return true;
    // A tab widget keeps its pages in an inner stack, so the direct parent is not the QTabWidget
    // and the search has to climb. If there is none, the loop ends at the top window and the
    // warning still appears.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(this);
            break;
        }
    }
    vxMessageBox::warning(this, tr("Custom Report"),
        tr("A custom report needs a name. Type one in Name before you press OK."));
    // The focus is set after the message box has closed and with the page already in front, so
    // that the user can type the name straight away.
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->selectAll();
    return false;
}

// Replaces the whole working copy, including what the page does not show itself: legend, notes,
// layout, font, export and e-mail settings. The dialogs show the restored values when next opened.
// The default copy stays as it was, so this can be repeated.
void vxReportTab::restoreDefaults()
{
    _customSettings = _defaultSettings;
    initializeAll();
}

void vxReportTab::initializeAll()
{
    // The edits' signals write the same values back.
    nameEdit->setText(_customSettings._Name);
    // Each signal writes only its own field, so showing the name first cannot disturb the titles
    // and the limit still to be shown.
    titleEdit->setText(_customSettings._Title);
    subTitleEdit->setText(_customSettings._SubTitle);
    limitResults->setValue(_customSettings._LimitResults);
}

// Runs at each change of the text, whether typed or set by initializeAll(), so the working copy is
// current without a separate step to collect the fields.
void vxReportTab::nameChanged(const QString &text)
{
    _customSettings._Name = text;
}

void vxReportTab::titleChanged(const QString &text)
{
    _customSettings._Title = text;
}

void vxReportTab::subTitleChanged(const QString &text)
{
    _customSettings._SubTitle = text;
}

// Zero is stored as it is and stands for all records, as the label beside the box says.
void vxReportTab::limitResultsChanges(int value)
{
    _customSettings._LimitResults = value;
}

void vxReportTab::legendClicked()
{
    // The dialog lives on the stack and is gone when this method returns, so its legend must be
    // fetched here. After Cancel nothing is fetched and the working copy keeps its legend.
    vxLegendEditorDialog dialog(this, QStringLiteral("legend_editor"), true, designerDialogFlags());
    dialog.setWindowTitle(tr("Edit Legend"));
    dialog.setLegend(_customSettings.crLegend);
    if (dialog.exec() == QDialog::Accepted)
        _customSettings.crLegend = dialog.customLegend();
}

void vxReportTab::layoutClicked()
{
    vxLayoutEditorDialog dialog(this, QStringLiteral("layout_editor"), true, designerDialogFlags());
    dialog.setWindowTitle(tr("Edit Layout"));
    // This takes the report's layout settings, not a widget layout as QWidget::setLayout() does.
    dialog.setLayout(_customSettings.crLayout);
    if (dialog.exec() == QDialog::Accepted)
        _customSettings.crLayout = dialog.customLayout();
}

void vxReportTab::fontClicked()
{
    QFont font;
    if (!_customSettings._Font.isEmpty()) {
        // The stored text is read into a separate font, so a text that cannot be parsed leaves the
        // default font as the dialog's starting point, just as an empty one does.
        QFont stored;
        if (stored.fromString(_customSettings._Font))
            font = stored;
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    // getFont() returns a font even when the user cancels, namely the one it started with. Without
    // this test, Cancel would write a font into a report that has none.
    if (ok)
        _customSettings._Font = fontText(chosen);
}

void vxReportTab::notesClicked()
{
    vxNotesEditorDialog dialog(this, QStringLiteral("notes_editor"), true, designerDialogFlags());
    dialog.setWindowTitle(tr("Edit Notes"));
    // A reference into the working copy: the assignments after acceptance change the page's
    // settings directly.
    crNotes &notes = _customSettings.crNotes;
    dialog.textEdit->setPlainText(notes._Text);
    // A code the list lacks leaves the list on its first entry.
    if (notes._Position >= 0 && notes._Position < dialog.positionComboBox->count())
        dialog.positionComboBox->setCurrentIndex(notes._Position);
    if (dialog.exec() != QDialog::Accepted)
        return;
    notes._Text = dialog.textEdit->toPlainText();
    // The index is the stored code. If the stored code was 7, the list stood at entry 0, and
    // accepting the dialog stores 0 unless another entry was chosen.
    notes._Position = dialog.positionComboBox->currentIndex();
}

// The text parameter serves as both input and result. Callers pass a field of the working copy,
// which is overwritten on acceptance and left alone on Cancel.
bool vxReportTab::editText(const QString &name, const QString &caption, QString &text)
{
    vxTextEditorDialog dialog(this, name, true, designerDialogFlags());
    dialog.setWindowTitle(caption);
    dialog.textEdit->setPlainText(text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textEdit->toPlainText();
    return true;
}

void vxReportTab::headerClicked()
{
    // The returned value is not needed, as an accepted text is already in the working copy.
    editText(QStringLiteral("header_editor"), tr("Edit Header"), _customSettings._Header);
}

void vxReportTab::footerClicked()
{
    editText(QStringLiteral("footer_editor"), tr("Edit Footer"), _customSettings._Footer);
}

void vxReportTab::csvClicked()
{
    crCsv &csv = _customSettings.crExporting.crCsv;
    vxCsvDialog dialog(this, QStringLiteral("csv_editor"), true, designerDialogFlags());
    // The page neither checks nor converts the two separators; an empty one is stored as empty.
    dialog.sepEdit->setText(csv._Sep);
    dialog.rowSepEdit->setText(csv._RowSep);
    dialog.showHeaderCheckBox->setChecked(csv._ShowHeader != 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    csv._Sep = dialog.sepEdit->text();
    csv._RowSep = dialog.rowSepEdit->text();
    csv._ShowHeader = flag(dialog.showHeaderCheckBox->isChecked());
}

void vxReportTab::xmlClicked()
{
    crXml &xml = _customSettings.crExporting.crXml;
    vxXmlDialog dialog(this, QStringLiteral("xml_editor"), true, designerDialogFlags());
    // Any nonzero value shows as checked, while accepting stores exactly 0 or 1: a stored 5 comes
    // back as 1 if the box stays checked.
    dialog.useHeadersCheckBox->setChecked(xml._UseHeaders != 0);
    if (dialog.exec() == QDialog::Accepted)
        xml._UseHeaders = flag(dialog.useHeadersCheckBox->isChecked());
}

void vxReportTab::sqlClicked()
{
    crSql &sql = _customSettings.crExporting.crSql;
    vxSqlDialog dialog(this, QStringLiteral("sql_editor"), true, designerDialogFlags());
    // The three switches are independent on this page; no combination is refused or adjusted here.
    dialog.dropTableCheckBox->setChecked(sql._DropTable != 0);
    dialog.createTableCheckBox->setChecked(sql._CreateTable != 0);
    dialog.extendedInsertCheckBox->setChecked(sql._ExtendedInsert != 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sql._DropTable = flag(dialog.dropTableCheckBox->isChecked());
    sql._CreateTable = flag(dialog.createTableCheckBox->isChecked());
    sql._ExtendedInsert = flag(dialog.extendedInsertCheckBox->isChecked());
}

void vxReportTab::emailClicked()
{
    crEmail &email = _customSettings.crEmail;
    vxEmailDialog dialog(this, QStringLiteral("email_message"), true, designerDialogFlags());
    // The fields are carried over without any check of the addresses or the file name, and nothing
    // is sent from here. The body uses the plain text calls because it can have several lines,
    // unlike the other fields.
    dialog.fromEdit->setText(email._SentFrom);
    dialog.toEdit->setText(email._SentTo);
    dialog.ccEdit->setText(email._CarbonCopy);
    dialog.subjectEdit->setText(email._Subject);
    dialog.messageEdit->setPlainText(email._MessageBody);
    dialog.filenameEdit->setText(email._Filename);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // All six fields are written together after acceptance, so Cancel cannot leave a mix of old
    // and new values.
    email._SentFrom = dialog.fromEdit->text();
    email._SentTo = dialog.toEdit->text();
    email._CarbonCopy = dialog.ccEdit->text();
    email._Subject = dialog.subjectEdit->text();
    email._MessageBody = dialog.messageEdit->toPlainText();
    email._Filename = dialog.filenameEdit->text();
}

// Sets captions only, so it can run again at any time without touching what the user has typed.
// The & letters N, T, S, R, P, X, M and L are all different, which gives each shortcut a single
// target; new captions should keep them distinct.
void vxReportTab::languageChange()
{
    setWindowTitle(tr("Report"));
    textLabel1->setText(tr("&Name:"));
    textLabel2->setText(tr("&Title:"));
    textLabel3->setText(tr("&Subtitle:"));
    groupBox5->setTitle(tr("&Report Text"));
    headerButton->setText(tr("Header..."));
    legendButton->setText(tr("Legend..."));
    notesButton->setText(tr("Notes..."));
    footerButton->setText(tr("Footer..."));
    groupBox4->setTitle(tr("&Page Setup"));
    layoutButton->setText(tr("Layout..."));
    fontButton->setText(tr("Font..."));
    groupBox7->setTitle(tr("E&xport Settings"));
    csvButton->setText(tr("CSV..."));
    xmlButton->setText(tr("XML..."));
    sqlButton->setText(tr("SQL..."));
    groupBox6->setTitle(tr("&Miscellaneous"));
    emailButton->setText(tr("Email..."));
    textLabel1_2->setText(tr("&Limit the number of records returned to:"));
    textLabel2_2->setText(tr("(zero to return all records)"));
}
