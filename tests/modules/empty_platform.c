/* An empty platform library: it satisfies the loader's search for the
 * libraries a module records as needed and defines nothing, so that the
 * module's platform calls can only bind to the host's own definitions. */
typedef int mexconv_empty_platform_library;
