#pragma once

#include <QString>

// The version a program embeds with VX_EMBED_FILE_VERSION (vxversionmarker.h),
// read from its executable. A name without a folder is looked up as
// findProgram does (program folder, then PATH; ".exe" dropped). part 0 to 3:
// major, minor, release, build as decimal text; any other part the whole
// version "major.minor.release.build". Null when the file or its version
// marker is missing.
QString fileVersion(const QString &fileName, int part);
// fileVersion of "corvelle" and of "trovik".
QString mainProgramVersion(int part);
QString queryProgramVersion(int part);
