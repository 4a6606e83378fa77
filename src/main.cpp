#include "shell/ShellApplication.h"

int main(int argc, char** argv) {
    return nuvra::shell::runApplication(argc, argv);
}
