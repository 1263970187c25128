function failure = pyramidFailure(caller, err)
% PYRAMIDFAILURE  An error caught in a pyramid function, as that function raises it
%
% failure = pyramidFailure(CALLER, ERR) is the error struct (message and
% identifier) that CALLER raises with error(failure) for the error ERR,
% whose identifier starts with mexconv:, caught in CALLER: ERR itself when
% it names CALLER (pyramidError), else an error of convReduce or convExpand
% under CALLER's name, mexconv:CALLER:WHAT with 'CALLER: ' in front of its
% text.  CALLER raises it with error() itself, so that MATLAB reports the
% error as coming from CALLER, the function that was called, not from a
% private helper.
parts = regexp(err.identifier, ':', 'split');
failure.message = err.message;
failure.identifier = err.identifier;
if ~strcmp(parts{2}, caller)
  % Octave puts the gateway's name in front of its message; MATLAB does not.
  failure.message = [caller ': ' regexprep(err.message, ['^' parts{2} ': *'], '')];
  failure.identifier = ['mexconv:' caller ':' parts{end}];
end
end
