#pragma once

// A progress sink of a printing traversal.
class reProgress
{
public:
    virtual ~reProgress() = default;
    // One detail row has been printed.
    virtual void step() = 0;
    // The number of detail rows the printing pass will visit.
    virtual void set_total(int total) = 0;
    virtual void finished() = 0;
};
