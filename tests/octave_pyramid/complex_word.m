function word = complex_word(A)
  % ' complex' for a complex array, '' otherwise, for failure messages.
  word = '';
  if ~isreal(A)
    word = ' complex';
  end
end
