#pragma once

#include <QString>

// The top-level domains a host name may end in, and the list of second-level
// labels under which names are registered one level deeper ("co" in
// example.co.uk), read from tld-subs.txt beside the program.
//
// Both tables are immutable process-wide statics: constructing a vxTLD costs
// nothing, and every member is safe to call from any thread.
class vxTLD
{
public:
    vxTLD();
    virtual ~vxTLD();

    // True when label, in lower case, is one of the known top-level domains.
    bool contains(const QString &label) const;

    // True when label is a line of the TLD list file (exact, case-sensitive).
    // The file is read once per process, on the first call; a missing file
    // gives an empty list.
    static bool isListed(const QString &label);

    // The TLD list file: "tld-subs.txt" in the program's folder.
    static QString listFilePath();

    // Hook for tests and benchmarks, which do not run from the program
    // folder: read the list from fileName instead (a null fileName goes back
    // to listFilePath()). When the list was already read it is read again at
    // once; lookups running on other threads see the old or the new list whole.
    static void setListFile(const QString &fileName);
};
