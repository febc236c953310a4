#include <csignal>

#include "vxstartup.h"
#include "vxversionmarker.h"

VX_EMBED_FILE_VERSION()

int main(int argc, char *argv[])
{
    // Past the file size limit a write fails with EFBIG and takes the path
    // every failed write takes, instead of the system ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return corvelleMain(argc, argv);
}
