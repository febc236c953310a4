/*
 * Provides the shared machinery with which stock reports describe themselves as data. initialize()
 * runs the base setup and then defineColumns(), where a report clears the definition, adds its own
 * columns, appends hidden ones from a catalogue and closes with finishColumns(). The steps work on
 * the shared members _rc and _filters, and the closing step copies them into the defaults, so the
 * order of the calls matters. Headings and replacement texts pass through one translation context.
 */
#include "vxstockreport.h"

#include <QCoreApplication>

namespace {

// The lookup happens at each call, so a definition holds texts in the language that was current
// when it was built. The context must match the one in the QT_TRANSLATE_NOOP marks.
QString translated(const char *text)
{
    return QCoreApplication::translate("vxRankingReport", text);
}

// The catalogue of standard columns the stock definitions end with: hidden
// templates the designer offers for insertion.
struct tStandardColumn
{
    // The untranslated heading doubles as the search key of addStandardColumns().
    const char *heading;
    const char *table;
    const char *tableAlias;
    const char *field;
    const char *type;
    // Most aliases here have no number at the end, while the reports' own columns add one, which
    // keeps se_name apart from se_name0.
    const char *fieldAlias;
    int format;
    // Tells addStandardColumns() which shared case expression to attach; NoCase leaves the stored
    // value as it is.
    enum Case
    {
        NoCase,
        ImportedFrom,
        Locale,
        EngineType
    } caseFunction;
};

// Headings must be unique, since the search stops at the first match. Engine Type and Type read
// the same field under the same alias, as do Engine Set and Search Options, so a definition should
// list only one of each pair. Type differs from Engine Type by its case expression, which turns
// the code into a word.
const tStandardColumn kCatalogue[] = {
    { QT_TRANSLATE_NOOP("vxRankingReport", "Engine"), "se", "se", "name", "VARCHAR(255)", "se_name", 0,
        tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Keyword"), "ranking_keywords", "rk", "keyword", "VARCHAR(255)",
        "rk_keyword", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Rank"), "result_items", "ri", "item_rank", "SMALLINT",
        "ri_item_rank", 1, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Page"), "result_items", "ri", "item_page", "TINYINT",
        "ri_item_page", 1, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Position"), "result_items", "ri", "item_position", "SMALLINT",
        "ri_item_position", 1, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "URL"), "result_items", "ri", "item_url", "VARCHAR(255)",
        "ri_item_url", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Title"), "result_items", "ri", "item_title", "VARCHAR(255)",
        "ri_item_title", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Domain"), "result_items", "ri", "item_host", "VARCHAR(255)",
        "ri_item_host", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Result Set"), "result_items", "ri", "set_type", "TINYINT",
        "ri_set_type", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Engine Type"), "se", "se", "engine_type", "TINYINT",
        "se_engine_type", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Engine Set"), "se", "se", "engine_set", "VARCHAR(255)",
        "se_engine_set", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Date"), "result_items", "ri", "item_date", "VARCHAR(96)",
        "ri_item_date", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Author"), "result_items", "ri", "item_source", "VARCHAR(128)",
        "ri_item_source", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Listing Type"), "result_items", "ri", "item_listing_type",
        "VARCHAR(128)", "ri_item_listing_type", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Description"), "result_items", "ri", "item_body", "MEDIUMTEXT",
        "ri_item_body", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Ranking ID"), "rankings", "r", "ranking_id", "INTEGER",
        "r_ranking_id", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Ranking Name"), "rankings", "r", "name", "VARCHAR(255)", "r_name",
        0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Ranking Date"), "rankings", "r", "started", "DATETIME",
        "r_started", 5, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Imported From"), "rankings", "r", "imported_from", "TINYINT",
        "r_imported_from", 0, tStandardColumn::ImportedFrom },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Page Item"), "page_items", "pi", "item_name", "TINYINT",
        "pi_item_name", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Total Natural"), "page_items", "pi", "item_text", "TEXT",
        "pi_item_text2", 1, tStandardColumn::NoCase },
    // The engine columns of the Search Engine Summary.
    { QT_TRANSLATE_NOOP("vxRankingReport", "Engine ID"), "se", "se", "engine_id", "INTEGER", "se_engine_id",
        0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Short Name"), "se", "se", "short_name", "VARCHAR(255)",
        "se_short_name", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Type"), "se", "se", "engine_type", "TINYINT", "se_engine_type", 0,
        tStandardColumn::EngineType },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Search Options"), "se", "se", "engine_set", "VARCHAR(255)",
        "se_engine_set", 0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Engine Locale"), "se", "se", "locale", "VARCHAR(5)", "se_locale",
        0, tStandardColumn::Locale },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Home URL"), "se", "se", "home_url", "VARCHAR(255)", "se_home_url",
        0, tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Add URL"), "se", "se", "add_url", "VARCHAR(255)", "se_add_url", 0,
        tStandardColumn::NoCase },
    { QT_TRANSLATE_NOOP("vxRankingReport", "Developer Notes"), "se", "se", "notes", "TEXT", "se_notes", 0,
        tStandardColumn::NoCase },
};

} // namespace

vxStockReport::vxStockReport(int customReportId, QObject *parent, const QString &name)
    : vxRankingStandardReport(customReportId, parent, name)
{ }

vxStockReport::~vxStockReport() = default;

void vxStockReport::initialize()
{
    vxRankingStandardReport::initialize();
    setDefaults();
    // Comes last because a definition ends by copying the columns, and in some reports the
    // filters, into the defaults; a change made after it would be absent from those copies.
    defineColumns();
}

void vxStockReport::prepare()
{
    vxRankingStandardReport::prepare();
    // Goes through the virtual setupHeadings(), so a report that overrides it has its own headings
    // applied after the base preparation.
    setupHeadings();
}

void vxStockReport::setDefaults()
{
    vxRankingStandardReport::setDefaults();
    const QString notes = notesText();
    // Tests for null, not for empty: a report that returns an empty but non-null text clears the
    // notes, while a null one keeps those set by the base class.
    if (!notes.isNull())
        _settings.crNotes._Text = notes;
}

QString vxStockReport::defaultName() const
{
    // name() is virtual and translated in the reports, so the default follows both the concrete
    // report and the current language.
    return name();
}

QString vxStockReport::defaultTitle() const
{
    return name();
}

QString vxStockReport::defaultSubTitle() const
{
    return subTitle();
}

QString vxStockReport::notesText() const
{
    return QString();
}

void vxStockReport::setupHeadings()
{
    // Replaces the base version without calling it, so this call is all that happens for headings
    // unless a report overrides it again.
    setupColumnHeadings();
}

// Appends the column first and then fills in its field through the stored element, so the returned
// reference is to the entry in _rc and not to a local copy. Use it before adding another column,
// since growing the list may move its elements. Format and sort are 0 unless given.
crColumn &vxStockReport::addColumn(const char *heading, const char *table, const char *tableAlias,
    const char *field, const char *type, const char *fieldAlias, int format, int sort)
{
    crColumn column;
    column._Name = translated(heading);
    column._Format = format;
    column._Sort = sort;
    _rc.crColumns.push_back(column);
    crColumn &added = _rc.crColumns.back();
    added.crField._FieldAlias = QLatin1String(fieldAlias);
    added.crField._Type = QLatin1String(type);
    added.crField._Table = QLatin1String(table);
    added.crField._Name = QLatin1String(field);
    added.crField._TableAlias = QLatin1String(tableAlias);
    return added;
}

// Looks each heading up in the catalogue and appends a hidden copy of the entry. For example,
// "Engine Locale" gives a column on se.locale with the alias se_locale and the locale case
// expression attached.
void vxStockReport::addStandardColumns(std::initializer_list<const char *> headings)
{
    for (const char *heading : headings) {
        const tStandardColumn *entry = nullptr;
        for (const tStandardColumn &candidate : kCatalogue) {
            // Compares the untranslated texts, so the search works the same in every language;
            // translation happens later, in addColumn().
            if (qstrcmp(candidate.heading, heading) == 0) {
                entry = &candidate;
                break;
            }
        }
        if (!entry) {
            qWarning("ASSERT: \"entry\" in %s (%d)", __FILE__, __LINE__);
            // An unknown heading is reported and skipped, and the remaining ones are still added;
            // going on would dereference a null entry.
            continue;
        }
        crColumn &column = addColumn(entry->heading, entry->table, entry->tableAlias, entry->field,
            entry->type, entry->fieldAlias, entry->format);
        // Set on the stored column after it is added, because addColumn() also serves the visible
        // columns and knows nothing of these marks.
        column._Hidden = 1;
        column._Standard = 1;
        switch (entry->caseFunction) {
        case tStandardColumn::ImportedFrom:
            setImportedFromCase(column);
            break;
        case tStandardColumn::Locale:
            setLocaleCase(column);
            break;
        case tStandardColumn::EngineType:
            setEngineTypeCase(column);
            break;
        case tStandardColumn::NoCase:
            break;
        }
    }
}

// Sets the text for the column as a whole, separate from rules stored under single values. With
// <b> and </b>, the value "shoes" becomes <b>shoes</b>.
void vxStockReport::setOlderEmphasis(crColumn &column, const QString &prepend, const QString &append)
{
    column.crEmphasize._Prepend = prepend;
    column.crEmphasize._Append = append;
}

// Pairs keep the order in which they are added, and a repeated value is not checked for, so
// calling a case helper twice on one column doubles its pairs.
void vxStockReport::addWhenThen(crColumn &column, const QString &when, const QString &then)
{
    crWhenThen pair;
    pair._WhenValue = when;
    pair._ThenValue = then;
    column.crCaseFunction.crWhenThens.push_back(pair);
}

void vxStockReport::setImportedFromCase(crColumn &column)
{
    // The else value is the column's own field name, so this helper fits only a column that reads
    // imported_from.
    column.crCaseFunction._ElseValue = QStringLiteral("imported_from");
    addWhenThen(column, QStringLiteral("1"), translated("Gremble Pro"));
    addWhenThen(column, QStringLiteral("2"), translated("Corvelle"));
}

void vxStockReport::setLocaleCase(crColumn &column)
{
    static const char *const kLocales[][2] = {
        { "en_US", QT_TRANSLATE_NOOP("vxRankingReport", "United States") },
        { "de_DE", QT_TRANSLATE_NOOP("vxRankingReport", "Germany") },
        { "fr_FR", QT_TRANSLATE_NOOP("vxRankingReport", "France") },
        { "zh_CN", QT_TRANSLATE_NOOP("vxRankingReport", "China") },
        { "en_UK", QT_TRANSLATE_NOOP("vxRankingReport", "United Kingdom") },
        { "ja_JP", QT_TRANSLATE_NOOP("vxRankingReport", "Japan") },
        { "it_IT", QT_TRANSLATE_NOOP("vxRankingReport", "Italy") },
        { "en_AU", QT_TRANSLATE_NOOP("vxRankingReport", "Australia") },
        { "en_CA", QT_TRANSLATE_NOOP("vxRankingReport", "Canada") },
        { "fr_CA", QT_TRANSLATE_NOOP("vxRankingReport", "Canada") },
        { "en_NZ", QT_TRANSLATE_NOOP("vxRankingReport", "New Zealand") },
        { "nl_BE", QT_TRANSLATE_NOOP("vxRankingReport", "Belgium") },
        { "nl_NL", QT_TRANSLATE_NOOP("vxRankingReport", "Netherlands") },
    };
    // As with the import source, the else value names the field being read. Several locales may
    // share a text: en_CA and fr_CA both give Canada, so the report shows the country and not the
    // language.
    column.crCaseFunction._ElseValue = QStringLiteral("locale");
    for (const auto &locale : kLocales)
        addWhenThen(column, QLatin1String(locale[0]), translated(locale[1]));
}

void vxStockReport::setEngineTypeCase(crColumn &column)
{
    static const char *const kTypes[][2] = {
        { "0", QT_TRANSLATE_NOOP("vxRankingReport", "Natural") },
        { "1", QT_TRANSLATE_NOOP("vxRankingReport", "News") },
        { "2", QT_TRANSLATE_NOOP("vxRankingReport", "Shopping") },
        { "3", QT_TRANSLATE_NOOP("vxRankingReport", "Adult") },
        { "4", QT_TRANSLATE_NOOP("vxRankingReport", "Blog") },
        { "5", QT_TRANSLATE_NOOP("vxRankingReport", "Directory") },
        { "6", QT_TRANSLATE_NOOP("vxRankingReport", "RSS") },
        { "99", QT_TRANSLATE_NOOP("vxRankingReport", "Extra") },
    };
    // Codes are matched as text, and 99 stands apart from the run 0 to 6. No else value is set
    // here, so the one a new column starts with stays in force.
    for (const auto &type : kTypes)
        addWhenThen(column, QLatin1String(type[0]), translated(type[1]));
}

void vxStockReport::clearColumns()
{
    // A definition is built more than once during initialisation; without this, each pass would
    // append its columns to those of the pass before. It must come before a report sets _NextAlias
    // and _Style, because it clears the whole of _rc.
    _rc.clear();
}

// Must be the last call of a definition, as columns added later would be missing from the
// defaults.
void vxStockReport::finishColumns(bool filtersToo)
{
    // The definitions are written in the older emphasis form: the stock run
    // applies the same rules a copy of it gets when it reads them back.
    if (_rc.crColumns._EmphasizeImported == 0)
        convertOlderEmphasis();
    // Copied after the conversion, so the defaults hold the current emphasis rules and match the
    // definition that runs.
    _rcDefault = _rc;
    // Left out for a report that presets no filters, whose default filters then stay as the base
    // class made them.
    if (filtersToo)
        _defaultFilters = _filters;
}
