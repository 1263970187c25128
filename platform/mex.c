/* libmex stand-in: the gateway call and its error exit.
 *
 * mexErrMsgTxt must end the gateway call without returning into it.  The
 * modules are built without a C++ runtime or unwind tables, so the error
 * cannot be thrown; it jumps back with longjmp to the setjmp made by
 * mexhost_call_gateway.  The gateway's frames hold nothing that needs
 * cleaning up (it allocates through the platform only). */
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_api.h"

struct gateway_call {
  jmp_buf resume;
  char *message;
  size_t message_size;
  struct gateway_call *outer; /* the call this one is nested in, if any */
};

/* The gateway call now running: the one piece of state the platform needs,
 * since mexErrMsgTxt receives nothing but its text. */
static struct gateway_call *running_call;

static void copy_message(const char *text, char *message, size_t size) {
  if (size == 0) return;
  size_t length = text ? strlen(text) : 0;
  if (length >= size) length = size - 1;
  if (length) memcpy(message, text, length);
  message[length] = '\0';
}

int mexhost_call_gateway(mex_gateway *gateway, int nlhs, mxArray *plhs[],
                         int nrhs, const mxArray *prhs[], char *message,
                         size_t message_size) {
  struct gateway_call call;
  call.message = message;
  call.message_size = message_size;
  call.outer = running_call;
  running_call = &call;
  if (setjmp(call.resume) != 0) {
    running_call = call.outer;
    return 1;
  }
  gateway(nlhs, plhs, nrhs, prhs);
  running_call = call.outer;
  copy_message("", message, message_size);
  return 0;
}

void mexErrMsgTxt(const char *text) {
  struct gateway_call *call = running_call;
  if (call == NULL) {
    /* Raised outside any gateway call: there is nowhere to go back to. */
    abort();
  }
  copy_message(text, call->message, call->message_size);
  longjmp(call->resume, 1);
}

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int written = vprintf(format, args);
  va_end(args);
  return written;
}
