#pragma once

#include <QMargins>

class QPrinter;
class QTextDocument;

// The one printer through which every Print command prints; start-up creates
// it (high resolution) and it lives as long as the program. Null before.
extern QPrinter *sharedPrinter;

// Prints document on printer page by page: full-page mode, 2 cm margins
// (vertical resolution x 2 / 2.54, truncated), the text laid out at the body
// width with page breaks at the body height, and each page numbered from 1 at
// the bottom right, the number's baseline the font's ascent plus 5 device
// pixels below the body. The document keeps the body size as its page size
// afterwards. False when painting cannot start. Returns the number of pages
// through pages when given.
bool printRichText(QPrinter *printer, QTextDocument *document, int *pages = nullptr);
// The same with the margins given in device pixels (left, top, right, bottom).
bool printRichText(QPrinter *printer, QTextDocument *document, const QMargins &margins, int *pages = nullptr);
