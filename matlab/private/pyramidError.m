function pyramidError(caller, what, format, varargin)
% PYRAMIDERROR  Raise an error of a pyramid function
%
% pyramidError(CALLER, WHAT, FORMAT, ...) raises the error with identifier
% mexconv:CALLER:WHAT and the message 'CALLER: ' followed by FORMAT filled
% in with the further arguments, as sprintf does.
error(['mexconv:' caller ':' what], [caller ': ' format], varargin{:});
end
