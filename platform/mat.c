/* libmat stand-in.  The modules record libmat.so as needed, as the platform's
 * build does, but call nothing in it; the library only has to exist. */
typedef int mexconv_libmat_is_empty;
