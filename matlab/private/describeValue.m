function text = describeValue(value)
% DESCRIBEVALUE  A short description of a rejected value, for an error message
%
% text = describeValue(VALUE) writes up to four full numeric or logical
% values as they are: whole numbers with all their digits, others with six
% significant digits, complex ones as a+bi, logical ones as true and false,
% several in brackets, and the class in front when it is neither double nor
% logical ('int8 3').  A text of one row is written between quotes.  Any
% other value is described by its size and class ('a 3x3 sparse double',
% 'a 1x2 cell').
if (isnumeric(value) || islogical(value)) && ~issparse(value) && ~isempty(value) ...
   && numel(value) <= 4
  if islogical(value)
    text = mat2str(value(:).');
    return;
  end
  parts = arrayfun(@numberText, double(value(:).'), 'UniformOutput', false);
  text = sprintf('%s ', parts{:});
  text = text(1:end - 1);
  if numel(value) > 1
    text = ['[' text ']'];
  end
  if ~isa(value, 'double')
    text = [class(value) ' ' text];
  end
elseif ischar(value) && size(value, 1) <= 1
  text = ['''' value ''''];
else
  dims = sprintf('%dx', size(value));
  if issparse(value)
    text = sprintf('a %s sparse %s', dims(1:end - 1), class(value));
  else
    text = sprintf('a %s %s', dims(1:end - 1), class(value));
  end
end
end

function text = numberText(x)
if ~isreal(x)
  imaginary = numberText(abs(imag(x)));
  if imag(x) < 0 || (imag(x) == 0 && 1 / imag(x) < 0)
    text = [numberText(real(x)) '-' imaginary 'i'];
  else
    text = [numberText(real(x)) '+' imaginary 'i'];
  end
elseif isfinite(x) && x == round(x) && abs(x) < 1e17
  text = sprintf('%d', x);
else
  text = sprintf('%.6g', x);
end
end
