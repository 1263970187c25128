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
  char *identifier; /* NULL when the host does not ask for it */
  size_t identifier_size;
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

int mexhost_call_gateway_with_id(mex_gateway *gateway, int nlhs, mxArray *plhs[], int nrhs,
                                 const mxArray *prhs[], char *message, size_t message_size,
                                 char *identifier, size_t identifier_size) {
  struct gateway_call call;
  call.message = message;
  call.message_size = message_size;
  call.identifier = identifier;
  call.identifier_size = identifier_size;
  if (identifier != NULL) copy_message("", identifier, identifier_size);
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

int mexhost_call_gateway(mex_gateway *gateway, int nlhs, mxArray *plhs[],
                         int nrhs, const mxArray *prhs[], char *message,
                         size_t message_size) {
  return mexhost_call_gateway_with_id(gateway, nlhs, plhs, nrhs, prhs, message, message_size,
                                      NULL, 0);
}

/* The running call, or abort when there is none: an error raised outside
 * any gateway call has nowhere to go back to. */
static struct gateway_call *current_call(void) {
  if (running_call == NULL) abort();
  return running_call;
}

void mexErrMsgTxt(const char *text) {
  struct gateway_call *call = current_call();
  copy_message(text, call->message, call->message_size);
  longjmp(call->resume, 1);
}

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  struct gateway_call *call = current_call();
  if (format == NULL) {
    copy_message("", call->message, call->message_size);
  } else if (call->message_size > 0) {
    va_list args;
    va_start(args, format);
    vsnprintf(call->message, call->message_size, format, args);
    va_end(args);
  }
  if (call->identifier != NULL) copy_message(identifier, call->identifier, call->identifier_size);
  longjmp(call->resume, 1);
}

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int written = vprintf(format, args);
  va_end(args);
  return written;
}
