#pragma once

#include <functional>

#include <QString>

class JTResult;
class JTTerms;
class VXMainDocument;

// Reads an old project file as a stream: each chunk is inflated, rewritten
// (wqReformat) and parsed as it comes, so that what is held at a time is a
// piece of the file and one ranking's keys (or, for a caller that wants
// rankings whole, one ranking), never the file's text or its whole document.
// Reading the whole text into VXMainDocument gives the same values: the
// stream keeps the document's rules (the first item of a key wins, maps in
// key order, the first child element of a name, white-space-only text is no
// text).
//
// The archived rankings (the items of JTArchive) are handed on one by one,
// in the file's order, whole or piece by piece; everything else of the
// document can be read into a VXMainDocument whose archive stays empty. Each
// read() passes over the whole file and checks all of it; one that does not
// parse as XML, is nested deeper than VXMainDocument::maxDepth or whose
// container is damaged is unreadable, with the same debug line as
// VXMainDocument gives; what is wrong with the file is then told in a
// sentence for the user.
class wqOldProjectReader
{
public:
    enum class Result
    {
        Read,
        Unreadable,
        Stopped, // a callback said stop
    };

    // Takes a ranking piece by piece, so that no whole ranking is held: its
    // entries in the file's order, each the first of its key, with what the
    // document's rules make of each (an empty value where the markup holds
    // none). Any false stops the read.
    class RankingSink
    {
    public:
        virtual ~RankingSink() = default;
        virtual bool begin(int key) = 0;
        // The engines that follow are this keyword's.
        virtual bool keyword(const QString &keyword) = 0;
        // The results that follow are this engine's.
        virtual bool engine(int engine) = 0;
        virtual bool result(int key, JTResult &result) = 0;
        virtual bool end(const QString &comment, const QString &date) = 0;
    };

    struct Pass
    {
        // When given, receives every part of the document but the archive.
        VXMainDocument *head = nullptr;
        // Whether the ranking with this number (0, 1, ... in the file's
        // order, counting each key's first item only) is wanted; all when
        // not given. Rankings not wanted are checked but not built.
        std::function<bool(int number)> wanted;
        // A wanted ranking with its key; false stops the read.
        std::function<bool(int key, JTTerms &ranking)> ranking;
        // When given, takes the wanted rankings instead of ranking.
        RankingSink *sink = nullptr;
        // False: the rankings come with all their keywords, engines and
        // results, but every result empty (faster, for a pass that only
        // counts them).
        bool resultFields = true;
        // After each chunk: bytes of the file's chunk area read and in all;
        // false stops the read.
        std::function<bool(qint64 done, qint64 total)> progress;
    };

    explicit wqOldProjectReader(const QString &fileName);

    // The file's container can be read (its header and trailer); else why
    // not, when why is given.
    bool isContainer(QString *why = nullptr) const;
    // Unreadable: why (when given) says what is wrong with the file.
    Result read(const Pass &pass, QString *why = nullptr) const;

private:
    QString _fileName;
};
