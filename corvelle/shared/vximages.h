#pragma once

#include <functional>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// Images by name. A file in the "icons" folder (names starting "se_", any
// case) or the "images" folder wins; otherwise the image of that name built
// into the program; a null image when neither has it.

// The built-in image of that name (names are case-sensitive), decoded once
// per process and shared afterwards; null for an unknown name. Any thread.
QImage findBuiltinImage(const QString &name);
bool hasBuiltinImage(const QString &name);
// Every built-in image name, sorted.
QStringList builtinImageNames();

// Makes the built-in collection available; runs on first use, callable early.
void registerImageCollection();

// Null pixmap for an empty or unknown name. GUI thread.
QPixmap loadPixmap(const QString &name);
// name as the normal image, "d_" + name as the disabled and "a_" + name as the
// active one, each looked up as loadPixmap does in the folder that name
// selects; a missing disabled image is derived from the normal one. A null
// icon when name itself gives nothing. Files are read at once; built-in
// pictures are drawn when the icon is first painted or asked for a pixmap.
// GUI thread.
QIcon loadIconSet(const QString &name);

// The icon build() makes, made when it is first painted, measured or asked
// for a pixmap, so that a window whose icons are never shown draws none of
// them. isNull: build() would give a null icon (then it is never called).
// build() must not depend on anything that may change before then. GUI thread.
QIcon deferredIcon(bool isNull, std::function<QIcon()> build);
