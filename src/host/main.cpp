// The desktop program: everything it shows lives in the application library.
#include "app/window/app_main.h"

int main(int argc, char** argv) { return zedevid::runApp(argc, argv); }
