#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    orbiclast::CommandLineResult parsed = orbiclast::parseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    return orbiclast::runApp(*parsed.options);
}
