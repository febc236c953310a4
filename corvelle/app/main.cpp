#include "vxstartup.h"
#include "vxversionmarker.h"

VX_EMBED_FILE_VERSION()

int main(int argc, char *argv[])
{
    return corvelleMain(argc, argv);
}
