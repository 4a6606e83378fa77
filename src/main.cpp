#include "app/shell/ShellApplication.h"

int main(int argc, char** argv) {
    return nuvra::app::shell::runApplication(argc, argv);
}
