#pragma once

// What the report manager's tests share: the form widgets a task hands to
// the manager, an answerer for the modal dialogs and boxes the commands
// open, and small helpers over the custom report table and ".cr" files.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "crcustomreport.h"
#include "trkproject.h"
#include "vxchartwidget.h"
#include "vxmessagebox.h"
#include "vxreportmanager.h"

// The widgets of a report-showing form, and a manager over them.
struct tManagerHost
{
    tManagerHost()
    {
        window.resize(900, 600);
        auto *layout = new QHBoxLayout(&window);
        auto *left = new QWidget(&window);
        auto *leftLayout = new QVBoxLayout(left);
        auto *placeholder = new QTreeWidget(left);
        placeholder->setObjectName(QStringLiteral("reportListView"));
        placeholder->setWhatsThis(QStringLiteral("The reports."));
        leftLayout->addWidget(placeholder);
        stack = new QStackedWidget(&window);
        browser = new QTextBrowser(stack);
        chart = new vxChartWidget(stack);
        stack->addWidget(browser);
        stack->addWidget(chart);
        layout->addWidget(left);
        layout->addWidget(stack, 1);
        manager = std::make_unique<vxReportManager>(
            placeholder, stack, browser, chart, 2000, &window, QStringLiteral("wq_ranking"));
    }
    ~tManagerHost() { manager.reset(); }

    QWidget window;
    QStackedWidget *stack = nullptr;
    QTextBrowser *browser = nullptr;
    vxChartWidget *chart = nullptr;
    std::unique_ptr<vxReportManager> manager;
};

// Answers the modal dialogs (the report progress dialog excepted) and the
// message boxes that show while it lives. A dialog goes to the handler once
// its event loop runs, then is rejected unless the handler closed it; a box
// is noted and answered with the button the box handler gives (default: the
// box's default button).
class tAnswerer : public QObject
{
public:
    using DialogHandler = std::function<void(QDialog *dialog)>;
    using BoxHandler = std::function<int(const vxMessageRequest &request)>;

    tAnswerer()
    {
        qApp->installEventFilter(this);
        vxMessageBox::setResponder([this](const vxMessageRequest &request) {
            boxes << request;
            return _box ? _box(request) : request.defaultButton;
        });
    }
    ~tAnswerer() override
    {
        qApp->removeEventFilter(this);
        vxMessageBox::setResponder(nullptr);
    }

    void onDialog(DialogHandler handler) { _dialog = std::move(handler); }
    void onBox(BoxHandler handler) { _box = std::move(handler); }

    QStringList dialogNames; // object names, in the order shown
    QList<vxMessageRequest> boxes;

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const vxMessageRequest &box : boxes)
            texts << box.text;
        return texts;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow()
            || qobject_cast<QProgressDialog *>(dialog))
            return QObject::eventFilter(watched, event);
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [this, guard] {
            if (!guard || !guard->isVisible())
                return;
            dialogNames << guard->objectName();
            if (_dialog)
                _dialog(guard);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return QObject::eventFilter(watched, event);
    }

private:
    DialogHandler _dialog;
    BoxHandler _box;
};

// Chooses path in a file dialog (not the platform's own).
inline void tChooseFile(QDialog *dialog, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files)
        return;
    files->selectFile(path);
    static_cast<QDialog *>(files)->accept();
}

// The texts of a menu's entries as shown ("&Run", "-" for a separator,
// "Name>" for a submenu, "(off)" after a disabled one).
inline QStringList tMenuEntries(const QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << action->text() + (action->menu() ? QStringLiteral(">") : QString())
                    + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return entries;
}

// A custom report file of the Run Reports module for a stock report.
inline crCustomReport tCustomReportDocument(int standardId, const QString &name, int type = 0, int style = 0,
    int moduleId = 2000, int groupId = 1)
{
    crCustomReport document;
    document._ModuleID = moduleId;
    document._GroupID = groupId;
    document._StandardReportID = standardId;
    document.crReportSettings._Name = name;
    document.crReportSettings._Title = QStringLiteral("Title of ") + name;
    document.crReportSettings._SubTitle = QStringLiteral("Sub-title");
    document.crPositionSummary._Type = type;
    document.crPositionSummary._Style = style;
    return document;
}
