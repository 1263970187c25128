function finish_checks(failures)
  % Ends a test script: lists every failed check on standard error and exits
  % non-zero when there is one. Standard output stays for what the module
  % prints, which the test driver compares.
  for n = 1:numel(failures)
    fprintf(stderr, 'FAILED: %s\n', failures{n});
  end
  if ~isempty(failures)
    exit(1);
  end
end
