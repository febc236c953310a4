#pragma once

#include <QString>

class aAnswer;
class rRequest;

// Turns what a service run's query stored in the in-memory project into the
// answer document: one aResult per engine and keyword (the best natural
// position whose title begins with the press release's title) and, with a
// title search, one aTitleSearchResult per engine. GUI thread, after the
// query run has ended; each call holds the database lock throughout.
class vxServiceAnswers
{
public:
    vxServiceAnswers(const rRequest &request, aAnswer &answer);

    // 0, or the failing step: 2 the temporary table, 3 the default rows,
    // 4 the found rows, 5 the final query, 6 the read of its rows. Nothing
    // is appended on failure.
    // The first engine and keyword without any result sends the service
    // notice (at most one per call).
    int extractServiceAnswers(int titleKeywordId);
    // 0, or 1 when the query failed, 2 when the read of its rows failed.
    // Nothing is appended on failure.
    int extractTitleSearch(int titleKeywordId);

    // The title with single quotes doubled; quoted: enclosed in double quotes.
    static QString serviceTitle(const rRequest &request, bool quoted);
    // A LIKE pattern matching texts that begin with prefix, for ESCAPE '\'.
    static QString likePrefix(const QString &prefix);

private:
    void sendServiceNotice(int engineId, const QString &keyword) const;

    const rRequest &_request;
    aAnswer &_answer;
};
