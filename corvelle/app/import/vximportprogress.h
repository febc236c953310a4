#pragma once

#include <QElapsedTimer>
#include <QString>

// What a project import tells and asks while it runs: the step text, the
// position in the current step and whether the user cancelled. The importers
// call it for every item they handle, so an implementation must be cheap.
// The base class shows nothing and is never cancelled.
class vxImportProgress
{
public:
    virtual ~vxImportProgress();

    virtual void setText(const QString &text);
    // A total above 0 replaces the total of the step, then step is the position.
    virtual void setProgress(int step, int total);
    virtual bool cancelled();
};

// The shared progress dialog (vxprogress): texts at once, positions and the
// Cancel poll at most every 50 ms, so that a step of a hundred thousand rows
// is not slowed down by painting. GUI thread only.
class vxDialogImportProgress : public vxImportProgress
{
public:
    vxDialogImportProgress();

    void setText(const QString &text) override;
    void setProgress(int step, int total) override;
    bool cancelled() override;

private:
    bool due();

    QElapsedTimer _sincePump;
    bool _cancelled = false;
};
