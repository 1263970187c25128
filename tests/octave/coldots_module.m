% The colDots that Octave calls is the packaged module itself: the MEX file
% octave/colDots.mex of the build tree, with the very bytes of
% modules/colDots.mexa64 beside it.
1;

function bytes = file_bytes(path)
  fid = fopen(path, 'r');
  if fid < 0
    bytes = [];
    return;
  end
  bytes = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
end

failures = {};
found = which('colDots');
[folder, name, ext] = fileparts(found);
[~, folder_name] = fileparts(folder);
if exist('colDots') ~= 3 || ~strcmp([name ext], 'colDots.mex') || ~strcmp(folder_name, 'octave')
  failures{end + 1} = sprintf('colDots resolves to ''%s'', not to a MEX file octave/colDots.mex', found);
end
packaged = fullfile(folder, '..', 'modules', 'colDots.mexa64');
staged = file_bytes(found);
if isempty(staged) || ~isequal(staged, file_bytes(packaged))
  failures{end + 1} = sprintf('%s is not the packaged %s', found, packaged);
end

finish_checks(failures);
