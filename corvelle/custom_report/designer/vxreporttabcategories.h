#pragma once

#include <set>

#include <QWidget>

class QCheckBox;
class QFrame;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the three category pages edit: the checked categories, IN or NOT IN,
// the category sort and (not on the Domains page) the use of the selected
// rankings' items instead of categories.
struct vxCategoryFilter
{
    int notIn = 0;
    int categorySort = 0;
    int useSelection = 0;
    std::set<int> categories;
};

// The common part of the Domains, Keywords and Engines pages of the custom
// report dialog: the project's categories of one kind as a check list (read
// once, when the page is made, under the database lock), IN / NOT IN, the
// category sort (offered only for exactly one category under IN without the
// use-selection box), and the use-selection box. Every change writes into the
// edited filter at once; ids of categories the project no longer has are kept.
// Check marks follow the mouse and the space bar alike.
class vxReportTabCategories : public QWidget
{
    Q_OBJECT

public:
    // The differences between the three pages.
    struct Kind
    {
        const char *context; // class name: object name and translation context
        const char *caption;
        const char *listName;
        const char *listHeader;
        const char *categoryTable;
        const char *linkTable;
        const char *useSelectionText; // null: no use-selection box
        int libraryIds; // ids 1 to this one get the library icon
        const char *failedPlace; // names a failed category query
    };

    vxReportTabCategories(const Kind &kind, QWidget *parent, const QString &name, Qt::WindowFlags flags);
    ~vxReportTabCategories() override;

    // "lib_16.png" for the library categories, else "smart_16.png" for a
    // smart category, else "libnormal_16.png".
    virtual QString imageFile(int categoryId, int isSmart);

    QCheckBox *useSelectionButton; // null on the Domains page
    QTreeWidget *list;
    QRadioButton *notInButton;
    QRadioButton *inButton;
    QFrame *line1;
    QCheckBox *categorySortCheckBox;

public slots:
    virtual void init();
    virtual void initializeAll();
    virtual void updateCategorySort();
    virtual void inClicked();
    virtual void notInClicked();
    virtual void categoryClicked(QTreeWidgetItem *item);
    virtual void useSelectionClicked();
    virtual void restoreDefaults();
    virtual void categorySortClicked();
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
    void setFilters(const vxCategoryFilter &current, const vxCategoryFilter &defaults);

    vxCategoryFilter _customFilter;
    vxCategoryFilter _defaultFilter;

private:
    QString text(const char *source) const;

    Kind _kind;
    bool _showing = false; // check marks being set from the filter
};
