// Custom reports as rows of the project's custom report table: insert, update
// and delete, and the copy, edit and delete commands around them.

#include "vxreportbuilder.h"

#include <memory>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vxcustomreportoutline.h"
#include "vxdatabaselocker.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxsqlscript.h"
#include "vxsqltransaction.h"

namespace {

// Around each report of a batch, so that a refused row leaves the rest.
const QString kSavepoint = QStringLiteral("vx_import");

vxReportBuilder::CustomReportDialog &customReportDialog()
{
    static vxReportBuilder::CustomReportDialog dialog;
    return dialog;
}

// The check text, and the database's reason on a line of its own.
QString storageFailure(const QString &check, const QSqlQuery &query)
{
    const QString reason = query.lastError().text().trimmed();
    return reason.isEmpty() ? check : check + QStringLiteral("\n\n") + reason;
}

void showStorageFailure(const QString &caption, const QString &text)
{
    vxMessageBox::information(mainWidget(), caption, text);
}

// The rs, rf and rc documents of a report, to put back after a failed update.
struct Documents
{
    QString rs, rf, rc;

    static Documents of(const vxReportBuilder *report)
    {
        return { report->reportSettingsXml(), report->reportFiltersXml(), report->reportColumnsXml() };
    }
    void restore(vxReportBuilder *report) const
    {
        report->setReportSettingsXml(rs);
        report->setReportFiltersXml(rf);
        report->setReportColumnsXml(rc);
        report->prepare();
    }
};

// The texts a custom report is stored as, and its outline from the same
// texts where the project keeps one: the tree never shows what a text no
// longer says.
struct StoredTexts
{
    QString rs, rf, rc;
    bool withOutline = false;
    QString outline; // as kept, with the digest of the texts as db gives it

    static StoredTexts of(const QSqlDatabase &db, const vxReportBuilder *report)
    {
        StoredTexts texts { report->reportSettingsXml(), report->reportFiltersXml(),
            report->reportColumnsXml(), false, QString() };
        texts.withOutline = vxCustomReportOutline::isStored(db, report->tablePrefix());
        if (texts.withOutline) {
            vxCustomReportOutline outline = vxCustomReportOutline::ofTexts(texts.rs, texts.rc);
            outline.digest = vxCustomReportOutline::digestOf(
                db, texts.rs, vxCustomReportOutline::columnsStart(texts.rc));
            texts.outline = outline.toStored();
        }
        return texts;
    }
    void bind(QSqlQuery &query) const
    {
        query.addBindValue(rs);
        query.addBindValue(rf);
        query.addBindValue(rc);
        if (withOutline)
            query.addBindValue(outline);
    }
};

} // namespace

void vxReportBuilder::setCustomReportDialog(CustomReportDialog dialog)
{
    customReportDialog() = std::move(dialog);
}

bool vxReportBuilder::hasCustomReportDialog()
{
    return bool(customReportDialog());
}

bool vxReportBuilder::insertCustomReport(vxReportBuilder *report, QString *error)
{
    if (!report) {
        if (error)
            *error = tr("Failed inserting Custom Report");
        return false;
    }
    vxDatabaseLocker locker;
    if (!locker) {
        if (error)
            *error = tr("Failed inserting Custom Report");
        return false;
    }
    return insertCustomReport(*locker.database(), report, error);
}

bool vxReportBuilder::insertCustomReport(
    QSqlDatabase &db, vxReportBuilder *report, QString *error, vxSqlTransaction *transaction)
{
    const QString check = tr("Failed inserting Custom Report");
    const QString prefix = report->tablePrefix();
    const auto exec = [transaction](QSqlQuery &query, const QString &statement = QString()) {
        if (transaction)
            return statement.isNull() ? transaction->exec(query) : transaction->exec(query, statement);
        return statement.isNull() ? query.exec() : query.exec(statement);
    };
    QSqlQuery query(db);
    exec(query,
        QStringLiteral("SELECT MAX(display_order)+1 FROM %1custom_reports WHERE standard_report_id=%2")
            .arg(prefix, QString::number(report->id())));
    const bool orderRead = checkSqlError(query, QStringLiteral("Failed extracting next display order from custom_reports"));
    if (!orderRead || !query.isActive() || !query.next()) {
        if (error)
            *error = storageFailure(tr("Failed extracting next display order from custom_reports"), query);
        return false;
    }
    // NULL (no custom report of this stock report yet) reads as 0.
    const int displayOrder = query.value(0).toInt();
    query.finish();

    const StoredTexts texts = StoredTexts::of(db, report);
    query.prepare(QStringLiteral("INSERT INTO %1custom_reports (standard_report_id, name, display_order, rs, rf, "
                                 "rc%2) VALUES (?, ?, ?, ?, ?, ?%3)")
                      .arg(prefix, texts.withOutline ? QStringLiteral(", ro") : QString(),
                          texts.withOutline ? QStringLiteral(", ?") : QString()));
    query.addBindValue(report->id());
    query.addBindValue(report->reportName());
    query.addBindValue(displayOrder);
    texts.bind(query);
    exec(query);
    if (!checkSqlError(query, QStringLiteral("Failed inserting Custom Report"))) {
        if (error)
            *error = storageFailure(check, query);
        return false;
    }

    // The driver's own id of the row, where it gives one: MAX() could be the
    // row another program inserted meanwhile.
    int newId = 0;
    if (db.driver()->hasFeature(QSqlDriver::LastInsertId))
        newId = query.lastInsertId().toInt();
    if (newId <= 0) {
        QSqlQuery last(db);
        exec(last, QStringLiteral("SELECT MAX(custom_report_id) FROM %1custom_reports").arg(prefix));
        if (checkSqlError(last, QStringLiteral("Failed last index Custom Report")) && last.isActive()
            && last.next())
            newId = last.value(0).toInt();
    }
    if (newId <= 0) {
        if (error)
            *error = tr("Failed last index Custom Report");
        return false;
    }
    report->_customReportId = newId;
    return true;
}

QStringList vxReportBuilder::insertCustomReports(const QList<vxReportBuilder *> &reports)
{
    const QString check = tr("Failed inserting Custom Report");
    QStringList errors;
    for (vxReportBuilder *report : reports)
        errors << (report ? QString() : check);
    if (reports.isEmpty())
        return errors;
    vxDatabaseLocker locker;
    if (!locker) {
        errors.fill(check);
        return errors;
    }
    QSqlDatabase &db = *locker.database();
    QList<int> oldIds;
    for (vxReportBuilder *report : reports)
        oldIds << (report ? report->_customReportId : 0);
    vxSqlTransaction transaction(db);
    // Undoes the whole batch: no row stays, every report keeps its old id.
    const auto failAll = [&](const QString &text) {
        transaction.rollback();
        for (int i = 0; i < reports.size(); ++i) {
            if (reports.at(i))
                reports.at(i)->_customReportId = oldIds.at(i);
        }
        errors.fill(text);
    };
    // Once the transaction could not begin, or the database has ended it by
    // itself, no report of the batch is kept, and each says why.
    const auto ended = [&] {
        const QString why = transaction.why();
        failAll(why.isEmpty() ? check : check + QStringLiteral("\n\n") + why);
        return errors;
    };
    // Without its transaction each row would commit on its own, and a
    // failure midway would keep a part of the batch.
    if (!transaction.isActive())
        return ended();
    for (int i = 0; i < reports.size(); ++i) {
        vxReportBuilder *report = reports.at(i);
        if (!report)
            continue;
        if (!transaction.savepoint(kSavepoint))
            return ended();
        if (insertCustomReport(db, report, &errors[i], &transaction)) {
            if (!transaction.releaseSavepoint(kSavepoint))
                return ended();
            continue;
        }
        report->_customReportId = oldIds.at(i);
        // A refused row leaves the transaction usable again (PostgreSQL
        // aborts it until then), without that row.
        if (!transaction.rollbackToSavepoint(kSavepoint))
            return ended();
    }
    if (!transaction.commit())
        return ended();
    return errors;
}

bool vxReportBuilder::updateCustomReport(vxReportBuilder *report, QString *error)
{
    const QString check = tr("Failed updating Custom Report");
    if (!report) {
        qWarning("ASSERT: \"%s\" in %s (%d)", "r", __FILE__, __LINE__);
        if (error)
            *error = check;
        return false;
    }
    // What did not load is never written over what is stored.
    if (report->isDamaged()) {
        if (error)
            *error = check + QStringLiteral("\n\n") + tr("The custom report could not be read: %1").arg(report->damage());
        return false;
    }
    vxDatabaseLocker locker;
    if (!locker) {
        if (error)
            *error = check;
        return false;
    }
    QSqlDatabase &db = *locker.database();
    const StoredTexts texts = StoredTexts::of(db, report);
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("UPDATE %1custom_reports SET name=?, rs=?, rf=?, rc=?%2 WHERE custom_report_id=%3")
            .arg(report->tablePrefix(), texts.withOutline ? QStringLiteral(", ro=?") : QString(),
                QString::number(report->customReportId())));
    query.addBindValue(report->reportName());
    texts.bind(query);
    query.exec();
    if (!checkSqlError(query, QStringLiteral("Failed updating Custom Report"))) {
        if (error)
            *error = storageFailure(check, query);
        return false;
    }
    return true;
}

QString vxReportBuilder::shownName() const
{
    return reportName().trimmed().isEmpty() ? tr("(no name)") : reportName();
}

void vxReportBuilder::addCustomReport()
{
    if (isDamaged()) {
        vxMessageBox::warning(mainWidget(), tr("Copy Custom Report"),
            tr("The custom report '%1' cannot be copied: its definition could not be read (%2). It can still be "
               "removed.")
                .arg(shownName(), damage()));
        return;
    }
    const QString name = reportName();
    const CustomReportDialog &dialog = customReportDialog();
    if (!dialog) {
        qDebug("Copy Custom Report: no custom report dialog yet, nothing opened for '%s'", qUtf8Printable(name));
        return;
    }
    const QString caption = tr("Copy Custom Report - %2").arg(name);
    std::unique_ptr<vxReportBuilder> copy(clone());
    copy->initialize();
    // Restore Defaults on the copy brings back the stock report it derives from.
    copy->storeDefaults();
    // The dialog names the copy "Copy of <name>"; this report keeps its own.
    if (!dialog(this, copy.get(), QStringLiteral("add_custom_report"), caption))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    copy->prepare();
    QString error;
    if (!insertCustomReport(copy.get(), &error)) {
        showStorageFailure(tr("Copy Custom Report"), error);
        return;
    }
    copy->setStale(true);
    vxReportBuilder *made = copy.release();
    emit customReportAdded(made);
    if (!isSignalConnected(QMetaMethod::fromSignal(&vxReportBuilder::customReportAdded)))
        made->deleteLater();
}

void vxReportBuilder::editCustomReport()
{
    if (isDamaged()) {
        vxMessageBox::warning(mainWidget(), tr("Edit Custom Report"),
            tr("The custom report '%1' cannot be edited: its definition could not be read (%2). Nothing is "
               "written over what the project holds; it can still be removed.")
                .arg(shownName(), damage()));
        return;
    }
    const CustomReportDialog &dialog = customReportDialog();
    if (!dialog) {
        qDebug("Edit Custom Report: no custom report dialog yet, nothing opened for '%s'",
            qUtf8Printable(reportName()));
        return;
    }
    const QString caption = tr("Edit Custom Report - %2").arg(shownName());
    const Documents before = Documents::of(this);
    if (!dialog(this, this, QStringLiteral("edit_custom_report"), caption))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    prepare();
    QString error;
    if (!updateCustomReport(this, &error)) {
        // The stored row is the report the tree keeps showing.
        before.restore(this);
        showStorageFailure(tr("Edit Custom Report"), error);
        return;
    }
    setStale(true);
    emit customReportEdited(this);
}

void vxReportBuilder::deleteCustomReport()
{
    const QString caption = tr("Delete Custom Report");
    const int answer = vxMessageBox::question(nullptr, caption,
        tr("Are you sure you want to delete the '%1' custom report?").arg(shownName()), tr("OK"), tr("Cancel"),
        QString(), 0, 1, true);
    if (answer != 0)
        return;
    QString error = tr("Failed deleting Custom Report");
    bool deleted = false;
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.exec(QStringLiteral("DELETE FROM %1custom_reports WHERE custom_report_id=%2")
                           .arg(tablePrefix(), QString::number(_customReportId)));
            deleted = checkSqlError(query, QStringLiteral("Failed deleting Custom Report"));
            if (!deleted)
                error = storageFailure(error, query);
        }
    }
    if (!deleted) {
        showStorageFailure(caption, error);
        return;
    }
    emit customReportDeleted(this);
}

vxReportBuilder *vxReportBuilder::makeImportedCustomReport(const QString &rs, const QString &rf, const QString &rc) const
{
    vxReportBuilder *report = clone();
    report->initialize();
    report->setReportSettingsXml(rs);
    report->setReportFiltersXml(rf);
    report->setReportColumnsXml(rc);
    report->prepare();
    report->storeDefaults();
    return report;
}

vxReportBuilder *vxReportBuilder::addImportedCustomReport(const QString &rs, const QString &rf, const QString &rc)
{
    std::unique_ptr<vxReportBuilder> report(makeImportedCustomReport(rs, rf, rc));
    QString error;
    if (!insertCustomReport(report.get(), &error)) {
        showStorageFailure(tr("Import Custom Report"), error);
        return nullptr;
    }
    report->setStale(true);
    vxReportBuilder *made = report.release();
    emit customReportAdded(made);
    if (!isSignalConnected(QMetaMethod::fromSignal(&vxReportBuilder::customReportAdded))) {
        made->deleteLater();
        return nullptr;
    }
    return made;
}
