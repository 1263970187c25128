function names = boundary_names()
  % The names of the nine boundary treatments convReduce and convExpand
  % take, as a cell row, for the scripts that check every one of them.
  names = {'dont-compute', 'zero', 'repeat', 'reflect1', 'reflect2', 'qreflect2', ...
           'extend', 'ereflect', 'circular'};
end
