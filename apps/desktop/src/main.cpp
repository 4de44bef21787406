/*
 * Links in the NortavinePlugin QML plugin and returns what run_application gives for the built
 * module list.
 */
#include "application.hpp"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

int main(int argc, char** argv) {
    auto modules = nortavine::desktop::build_module_list();
    return nortavine::desktop::run_application(argc, argv, nortavine::composition(), std::move(modules));
}
