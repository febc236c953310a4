#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;

// The help window of vxWinHelp: the pages of one help book folder in a text
// browser, with an index (page titles and their "keywords" meta entries, one
// entry per text whatever its case; an entry of several pages lists them
// below the index to choose from) and a full-text search beside it. A top-level window; its parent owns it.
// Escape closes it; opened while a modal dialog shows, it belongs to that
// dialog meanwhile, so that it takes input.
class vxHelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit vxHelpWindow(const QString &folder, QWidget *parent = nullptr);
    ~vxHelpWindow() override;

    // Each shows and raises the window; false when there is nothing to show.
    bool showPage(const QString &page);
    bool showSearch();
    bool showIndex(const QString &keyword);

    QString folder() const { return _folder; }
    // The file name of the page shown, relative to the folder when inside it.
    QString currentPage() const;
    QTextBrowser *browser() const { return _browser; }

    // Pages whose text holds every word of query (any case), as index entries.
    QStringList searchTitles(const QString &query);

private slots:
    void indexTextEdited(const QString &text);
    void showTopics(QListWidgetItem *entry);
    void runSearch();
    void openItem(QListWidgetItem *item);

private:
    struct Page
    {
        QString file;
        QString title;
        QStringList keywords;
        QString text; // plain text, lower case
    };

    void loadPages();
    QVector<int> matchingPages(const QString &query);
    void fillIndex();
    void present();
    void fitIndex();

    QString _folder;
    bool _loaded = false;
    bool _indexFitted = false;
    QVector<Page> _pages;
    QToolButton *_backwardButton;
    QToolButton *_forwardButton;
    QToolButton *_homeButton;
    QTabWidget *_tabs;
    QLineEdit *_indexEdit;
    QListWidget *_indexList;
    QWidget *_topicsBox; // the pages of an index entry that has several
    QListWidget *_topicsList;
    QLineEdit *_searchEdit;
    QListWidget *_searchList;
    QTextBrowser *_browser;
    QSplitter *_splitter;
};
