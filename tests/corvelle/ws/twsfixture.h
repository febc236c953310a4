#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "trkproject.h"
#include "vxdetaillistview.h"
#include "vxdetaillistviewitem.h"
#include "vxmessagebox.h"
#include "vxnewcategorybase.h"
#include "vxsourcelistview.h"
#include "vxsourcelistviewitem.h"

// A category list and its detail list side by side in a shown window, paired
// both ways as a task window pairs them, on the open project.
template <typename Source, typename Detail> struct tListPair
{
    explicit tListPair(bool editable = true)
    {
        source = new Source(&window, QStringLiteral("lvSource"));
        detail = new Detail(&window, QStringLiteral("lvDetail"));
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(source);
        layout->addWidget(detail, 3);
        window.resize(900, 500);
        source->setDetailList(detail);
        detail->setSourceListView(source);
        if (editable)
            detail->enableEditing();
        window.show();
        source->updateSource();
    }

    // Selects a category (the detail list loads it) and waits for the whole load.
    bool select(int categoryId)
    {
        vxSourceListViewItem *row = source->findCategory(categoryId);
        if (!row)
            return false;
        source->setCurrentItem(row);
        row->setSelected(true);
        detail->finishLoading();
        return detail->shownCategoryId() == categoryId;
    }

    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < detail->topLevelItemCount(); ++i)
            result << detail->topLevelItem(i)->text(0);
        return result;
    }

    vxDetailListViewItem *row(const QString &name) const
    {
        for (int i = 0; i < detail->topLevelItemCount(); ++i)
            if (detail->topLevelItem(i)->text(0) == name)
                return detail->detailItem(i);
        return nullptr;
    }

    int shownCount(int categoryId) const
    {
        vxSourceListViewItem *row = source->findCategory(categoryId);
        return row ? row->_info.count : -1;
    }

    QWidget window;
    Source *source = nullptr;
    Detail *detail = nullptr;
};

// Answers the message boxes of vxMessageBox while it lives: records each and
// answers with the given button index.
struct tMessageBoxes
{
    explicit tMessageBoxes(int answer = 0)
    {
        vxMessageBox::setResponder([this](const vxMessageRequest &request) {
            requests.append(request);
            return nextAnswers.isEmpty() ? defaultAnswer : nextAnswers.dequeue();
        });
        defaultAnswer = answer;
    }
    ~tMessageBoxes() { vxMessageBox::setResponder({}); }

    QStringList captions() const
    {
        QStringList result;
        for (const vxMessageRequest &request : requests)
            result << request.caption;
        return result;
    }

    QList<vxMessageRequest> requests;
    QQueue<int> nextAnswers;
    int defaultAnswer = 0;
};

// Answers the modal dialogs that show while it lives: the New Category
// dialog gets the next name (a null name cancels it), an input dialog the
// next text; every other dialog is rejected.
class tDialogAnswers : public QObject
{
public:
    tDialogAnswers() { qApp->installEventFilter(this); }
    ~tDialogAnswers() override { qApp->removeEventFilter(this); }

    QQueue<QString> names;
    QStringList seen; // window titles, in order
    std::function<void(QDialog *)> handler; // run first when set

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            QPointer<QDialog> guard(dialog);
            QTimer::singleShot(0, dialog, [this, guard] {
                if (!guard || !guard->isVisible())
                    return;
                seen << guard->windowTitle();
                if (handler)
                    handler(guard);
                if (!guard || !guard->isVisible())
                    return;
                const QString name = names.isEmpty() ? QString() : names.dequeue();
                if (auto *category = qobject_cast<vxNewCategoryBase *>(guard.data());
                    category && !name.isNull()) {
                    category->nameEdit->setText(name);
                    category->accept();
                } else if (auto *input = qobject_cast<QInputDialog *>(guard.data());
                           input && !name.isNull()) {
                    input->setTextValue(name);
                    input->accept();
                } else {
                    guard->reject();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

// Opens a project of the backend or skips (fails when servers are required).
#define TWS_OPEN(project, backend, folder)                                                                   \
    do {                                                                                                     \
        if (!(project).open((backend), (folder))) {                                                          \
            if (!(project).skipReason().isEmpty() && !tRkProject::serversRequired())                         \
                QSKIP(qPrintable((project).skipReason()));                                                   \
            QFAIL(                                                                                           \
                qPrintable((project).skipReason().isEmpty() ? (project).error() : (project).skipReason()));  \
        }                                                                                                    \
    } while (false)
