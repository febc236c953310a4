#pragma once

#include <map>

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The "Start a Ranking" dialog: the new query's name (earlier names offered),
// the keyword category and the search engine category, each listed with its
// number of entries; the categories chosen last time (engine_selections) are
// preselected. OK stores both categories in engine_selections and leaves the
// choice in _rankingName, _keywordsCategoryID and _seCategoryID; the dialog
// starts nothing. The ids always name the entries the boxes show.
class vxNewRankingBase : public QDialog
{
    Q_OBJECT

public:
    // Modal whatever modal says.
    vxNewRankingBase(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxNewRankingBase() override;

    virtual QString keywordCategoryIcon(int categoryId, bool smart);
    virtual QString engineCategoryIcon(int categoryId, bool smart);

    QFrame *backgroundFrame;
    QLabel *textLabel1;
    QComboBox *rankingNamesCombo;
    QGroupBox *groupBox1;
    QLabel *textLabel2;
    QLabel *textLabel3;
    QComboBox *enginesCombo;
    QComboBox *keywordsCombo;
    QFrame *dividerLine;
    QPushButton *helpButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

    // Null until OK is pressed.
    QString _rankingName;
    int _seCategoryID = 0;
    int _keywordsCategoryID = 0;

public slots:
    virtual void loadRankingNames();
    virtual void loadKeywords();
    virtual void keywordsChanged(int index);
    virtual void updateKeywordsCategory();
    virtual void loadEngines();
    virtual void enginesChanged(int index);
    virtual void updateEnginesCategory();
    virtual void okClicked();
    virtual void helpClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

    std::map<int, int> _keywordsCategoryIndexes; // category id -> entry of keywordsCombo
    std::map<int, int> _keywordsCategoryIDs;     // entry of keywordsCombo -> category id
    std::map<int, int> _seCategoryIndexes;       // category id -> entry of enginesCombo
    std::map<int, int> _seCategoryIDs;           // entry of enginesCombo -> category id
    // The choice of last time could not be read, and that was said.
    bool _choiceNotRead = false;
};
