// The entry point of a console program. Wine's own mainCRTStartup runs no
// C++ dynamic initialisers.
#include "Startup.h"

extern "C" int main(int argc, char** argv);

extern "C" int mainCRTStartup()
{
    _set_app_type(_crt_console_app);
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    qor_run_initialisers();
    exit(main(*__p___argc(), *__p___argv()));
}
