function text = options_text(opts)
  % The name-value pairs of a cell array as text, for failure messages.
  text = '';
  for n = 1:2:numel(opts)
    text = [text sprintf(' %s %s', opts{n}, mat2str(opts{n + 1}))];
  end
end
